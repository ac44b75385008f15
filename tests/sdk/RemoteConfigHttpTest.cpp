// The local remote-configuration service against a real HTTP server on
// loopback, alone and through the fetch pipeline.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "SdkTestSupport.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Settings.h"
#include "sdk/services/LocalRemoteConfigService.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;
using Level = engine::LogLevel;

namespace {

// Start of the fake clock. A fixed start lets tests compare fetch and throttle times exactly, and
// time moves only when a test adds to nowMs.
constexpr int64_t kStartMs = 1'700'000'000'000;

// What the server answers; the test changes it between fetches.
struct Script {
    // The handler holds this for its whole answer, so status, body and tag changed together under
    // the lock are also served together.
    std::mutex mutex;
    int status = 200;
    std::string body = "{}";
    std::string etag;
    std::vector<std::string> ifNoneMatch;  // one per request
    // Each request to /config adds one entry before it is answered, whether the answer is a 304,
    // an error or a document, so the size of the list is the number of requests that reached the
    // server.
    int Requests() {
        std::lock_guard lock(mutex);
        return static_cast<int>(ifNoneMatch.size());
    }
};

// Gives each test a scripted server and a fake clock. A test sets the script, fetches, activates
// and then reads the service. The status comes from Info(), since the fetch callback carries no
// result.
class RemoteConfigHttpTest : public sdktest::SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        server = std::make_unique<sdktest::LoopbackServer>([this](httplib::Server& s) {
            s.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(script.mutex);
                script.ifNoneMatch.push_back(req.get_header_value("If-None-Match"));
                // The tag is compared before the scripted status is used, so a matching tag gives
                // 304 whatever that status is. The check for an empty tag matters: a request
                // without the header reads as an empty string and would otherwise match a script
                // without a tag.
                if (!script.etag.empty() && req.get_header_value("If-None-Match") == script.etag) {
                    res.status = 304;
                    return;
                }
                res.status = script.status;
                if (!script.etag.empty())
                    res.set_header("ETag", script.etag);
                res.set_content(script.body, "application/json");
            });
        });
    }
    void TearDown() override {
        SdkTest::TearDown();
        server.reset();
    }

    // The minimum interval is 60 seconds, so tests move the clock by 61'000 or 120'000 ms when
    // they want the next fetch to reach the server.
    LocalRemoteConfigService::Options Options(const std::string& path = "/config") {
        LocalRemoteConfigService::Options o;
        o.source = server->Url(path);
        o.minFetchIntervalSeconds = 60;
        o.readTimeoutSeconds = 5;
        o.nowMs = [this] { return nowMs; };
        return o;
    }
    // Runs one fetch to its end, including the callback, which must come after a failure as well
    // as after a success. The 0 passed here does not lift the minimum interval of the options: a
    // fetch 30 seconds after the last one is still throttled.
    void Fetch(LocalRemoteConfigService& service) {
        bool done = false;
        service.FetchAsync(0, [&] { done = true; });
        Settle([&] { service.WaitIdle(); });
        EXPECT_TRUE(done);
    }
    // Makes the last fetched document the active one. After a failed fetch this leaves the active
    // values as they were, which several tests rely on.
    void Activate(LocalRemoteConfigService& service) {
        service.ActivateAsync(nullptr);
        Drain();
    }

    // Declared before the server so that it is destroyed after it: the server's handler reads the
    // script through this fixture.
    Script script;
    int64_t nowMs = kStartMs;
    std::unique_ptr<sdktest::LoopbackServer> server;
};

TEST_F(RemoteConfigHttpTest, FetchedValuesAreTypedAndVisibleOnlyAfterActivate) {
    script.body = R"({"flag": true, "count": 12.5, "name": "doll", "list": {"a": [1, 2]}, "nothing": null})";
    LocalRemoteConfigService service(Options());
    service.SetDefaults({{"draw_theme", ConfigValue::Number(1)}});
    Fetch(service);
    EXPECT_EQ(service.Info().status, LastFetchStatus::Success);
    EXPECT_EQ(service.Info().fetchTimeMs, kStartMs);
    // The fetch has succeeded, but until activation the key is still unknown.
    EXPECT_EQ(service.GetValue("flag").kind, ConfigValue::Kind::None);

    Activate(service);
    EXPECT_EQ(service.GetValue("flag").kind, ConfigValue::Kind::Bool);
    EXPECT_TRUE(service.GetValue("flag").AsBool());
    EXPECT_EQ(service.GetValue("count").AsDouble(), 12.5);
    EXPECT_EQ(service.GetValue("name").AsString(), "doll");
    // Nested JSON is handed out as compact text, without the spaces the server sent.
    EXPECT_EQ(service.GetValue("list").AsString(), "{\"a\":[1,2]}");
    EXPECT_EQ(service.GetValue("flag").source, ConfigValue::Source::Remote);
    // A null member counts as absent: it has neither a remote value nor a default, so the static
    // source answers.
    EXPECT_EQ(service.GetValue("nothing").source, ConfigValue::Source::Static);
    EXPECT_EQ(service.GetValue("draw_theme").source, ConfigValue::Source::Default);
}

TEST_F(RemoteConfigHttpTest, NotModifiedKeepsTheDocumentInHand) {
    script.etag = "\"v1\"";
    script.body = R"({"count": 3})";
    LocalRemoteConfigService service(Options());
    Fetch(service);
    Activate(service);
    // One second past the 60-second interval; any less than the full interval would be throttled
    // and no second request made.
    nowMs += 61'000;
    Fetch(service);
    Activate(service);
    ASSERT_EQ(script.Requests(), 2);
    EXPECT_EQ(script.ifNoneMatch[0], "");
    EXPECT_EQ(script.ifNoneMatch[1], "\"v1\"");
    EXPECT_EQ(service.Info().status, LastFetchStatus::Success);
    // A 304 is a full success: the fetch time moves on by 61 seconds while the value stays 3.
    EXPECT_EQ(service.Info().fetchTimeMs, kStartMs + 61'000);
    EXPECT_EQ(service.GetValue("count").AsDouble(), 3);
}

// The next start asks whether the document it stored changed: a 304 brings
// back the stored values, a new document replaces the stored one, and a
// stored copy that cannot be used is never offered.
TEST_F(RemoteConfigHttpTest, TheLastDocumentAndItsETagOutliveTheRun) {
    script.etag = "\"v1\"";
    script.body = R"({"count": 3})";
    {
        // This run never activates, so the document must be stored by the fetch itself.
        LocalRemoteConfigService firstRun(Options());
        Fetch(firstRun);
    }
    {
        // The clock has not moved since the first run, yet this fetch is not throttled: the
        // interval of one service object does not bind the next.
        LocalRemoteConfigService nextRun(Options());
        Fetch(nextRun);
        Activate(nextRun);
        ASSERT_EQ(script.Requests(), 2);
        EXPECT_EQ(script.ifNoneMatch[1], "\"v1\"");
        EXPECT_EQ(nextRun.Info().status, LastFetchStatus::Success);
        EXPECT_EQ(nextRun.GetValue("count").AsDouble(), 3);
        EXPECT_EQ(nextRun.GetValue("count").source, ConfigValue::Source::Remote);
    }
    {
        std::lock_guard lock(script.mutex);
        script.etag = "\"v2\"";
        script.body = R"({"count": 4})";
    }
    {
        // Offers the stored tag v1, which no longer matches, so the server sends the whole new
        // document and the fetch replaces the stored copy.
        LocalRemoteConfigService changed(Options());
        Fetch(changed);
    }
    // The stored form is the tag, a newline and the body exactly as received, here with its space
    // after the colon.
    EXPECT_EQ(Prefs().GetString("remote_config_cache"), "\"v2\"\n{\"count\": 4}");

    struct Case {
        const char* name;
        std::string stored;
    };
    // Each entry breaks one part of that form: the separator, the tag or the document, which must
    // be an object.
    const Case unusable[] = {
        {"no newline", "\"v2\""},
        {"no ETag", "\n{\"count\": 4}"},
        {"document refused", "\"v2\"\n[1]"},
    };
    for (const Case& c : unusable) {
        // Written anew for each case, because the successful fetch of the previous case stored a
        // usable copy again.
        Prefs().SetString("remote_config_cache", c.stored);
        const int before = script.Requests();
        LocalRemoteConfigService service(Options());
        Fetch(service);
        Activate(service);
        ASSERT_EQ(script.Requests(), before + 1) << c.name;
        // No tag may be offered for an unusable copy. If it were, v2 would match and the 304 would
        // leave the service without a document.
        EXPECT_EQ(script.ifNoneMatch.back(), "") << c.name;
        EXPECT_EQ(service.GetValue("count").AsDouble(), 4) << c.name;
    }

    // A server that stops sending an ETag leaves nothing stored to confirm.
    {
        std::lock_guard lock(script.mutex);
        script.etag.clear();
    }
    // The usable v2 copy is still stored at this point. The answer without a tag must remove it,
    // not merely leave it unchanged.
    LocalRemoteConfigService untagged(Options());
    Fetch(untagged);
    EXPECT_FALSE(Prefs().HasKey("remote_config_cache"));
}

TEST_F(RemoteConfigHttpTest, FetchesCloserThanTheIntervalAreThrottledUntilItsEnd) {
    LocalRemoteConfigService service(Options());
    Fetch(service);
    nowMs += 30'000;
    Fetch(service);
    EXPECT_EQ(service.Info().status, LastFetchStatus::Failure);
    EXPECT_EQ(service.Info().reason, FetchFailureReason::Throttled);
    // The end is counted from the fetch that reached the server at 0 s, not from the refused one
    // at 30 s: 0 + 60 = 60 s.
    EXPECT_EQ(service.Info().throttledEndTimeMs, kStartMs + 60'000);
    EXPECT_EQ(script.Requests(), 1);
    // Exactly at the end the fetch is allowed again, so the limit is exclusive.
    nowMs = kStartMs + 60'000;
    Fetch(service);
    EXPECT_EQ(service.Info().status, LastFetchStatus::Success);
    EXPECT_EQ(script.Requests(), 2);
}

TEST_F(RemoteConfigHttpTest, ServerErrorFailsWithReasonErrorAndKeepsActiveValues) {
    script.body = R"({"count": 1})";
    LocalRemoteConfigService service(Options());
    Fetch(service);
    Activate(service);
    script.status = 500;
    script.body = R"({"count": 2})";
    // Well past the interval, so the failure comes from the server's 500 and not from throttling.
    nowMs += 120'000;
    Fetch(service);
    Activate(service);
    EXPECT_EQ(service.Info().status, LastFetchStatus::Failure);
    EXPECT_EQ(service.Info().reason, FetchFailureReason::Error);
    EXPECT_EQ(service.Info().detail, "HTTP 500");
    // The error body held 2; neither it nor the activation after the failed fetch replaces the
    // active 1.
    EXPECT_EQ(service.GetValue("count").AsDouble(), 1);
}

TEST_F(RemoteConfigHttpTest, NoSourceFailsAtOnceWithReasonError) {
    LocalRemoteConfigService::Options o;
    LocalRemoteConfigService service(o);
    bool done = false;
    service.FetchAsync(0, [&] { done = true; });
    // Draining is enough here, with no WaitIdle(): without a source the callback must not depend
    // on a request.
    Drain();
    EXPECT_TRUE(done);
    EXPECT_EQ(service.Info().status, LastFetchStatus::Failure);
    EXPECT_EQ(service.Info().reason, FetchFailureReason::Error);
}

TEST_F(RemoteConfigHttpTest, RefusedDocumentsChangeNothing) {
    struct Case {
        const char* name;
        std::string body;
        const char* detail;
    };
    // The object before the NUL takes offsets 0 to 10, which puts the NUL at 11. The deep case has
    // 64 arrays inside one object, 65 levels in all. The large case wraps 1,048,576 characters in
    // 12 more and so passes the limit of 1 MiB.
    const Case cases[] = {
        {"array", "[1, 2, 3]", "not a JSON object"},
        {"text", "\"count\"", "not a JSON object"},
        {"malformed", R"({"count": )", "not valid JSON"},
        // Read by its length: the parser alone would stop at the NUL and take the document.
        {"NUL then garbage", std::string(R"({"count":9})") + '\0' + "garbage", "NUL byte at offset 11"},
        {"too deep", "{\"count\":" + std::string(64, '[') + std::string(64, ']') + "}", "deeper than 64"},
        {"too large", "{\"count\":\"" + std::string(1024 * 1024, 'x') + "\"}", "response too large"},
    };
    // A good document goes first, so that each refused one has an active value it could wrongly
    // replace.
    script.body = R"({"count": 1})";
    LocalRemoteConfigService service(Options());
    Fetch(service);
    Activate(service);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.body = c.body;
        nowMs += 120'000;
        Fetch(service);
        Activate(service);
        EXPECT_EQ(service.Info().status, LastFetchStatus::Failure);
        EXPECT_NE(service.Info().detail.find(c.detail), std::string::npos) << service.Info().detail;
        EXPECT_EQ(service.GetValue("count").AsDouble(), 1);
    }
}

TEST_F(RemoteConfigHttpTest, DepthLimitAllowsSixtyFourLevels) {
    // The object is itself a level: 1 + 63 arrays = 64, the deepest document accepted.
    script.body = "{\"count\":" + std::string(63, '[') + std::string(63, ']') + "}";
    LocalRemoteConfigService service(Options());
    Fetch(service);
    EXPECT_EQ(service.Info().status, LastFetchStatus::Success);
}

TEST_F(RemoteConfigHttpTest, FileSourceIsReadLikeADocument) {
    const auto path = Root() / "remote.json";
    WriteFile(path, R"({"count": 9})");
    LocalRemoteConfigService::Options o;
    o.source = "file://" + path.string();
    o.nowMs = [this] { return nowMs; };
    LocalRemoteConfigService service(o);
    Fetch(service);
    Activate(service);
    EXPECT_EQ(service.GetValue("count").AsDouble(), 9);

    struct Case {
        const char* name;
        std::optional<std::string> text;  // nullopt: the file is gone
        const char* detail;
    };
    // The wrapping {"count":""} is 12 bytes, so 1,048,576 - 11 + 12 = 1,048,577, one byte more
    // than the limit allows.
    const Case cases[] = {
        {"not an object", "[]", "not a JSON object"},
        {"one byte over the limit", "{\"count\":\"" + std::string(1024 * 1024 - 11, 'x') + "\"}",
         "exceeds the limit"},
        {"missing", std::nullopt, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) {
            WriteFile(path, *c.text);
        } else {
            // Runs last, after the file has been rewritten by the other cases; even with the
            // source gone, the active 9 must stay.
            std::filesystem::remove(path);
        }
        nowMs += 120'000;
        Fetch(service);
        Activate(service);
        EXPECT_EQ(service.Info().status, LastFetchStatus::Failure);
        EXPECT_EQ(service.Info().reason, FetchFailureReason::Error);
        EXPECT_NE(service.Info().detail.find(c.detail), std::string::npos) << service.Info().detail;
        EXPECT_EQ(service.GetValue("count").AsDouble(), 9);
    }
}

// A handler that holds the request until the client has given up.
TEST_F(RemoteConfigHttpTest, HangingServerTimesOutAsAnError) {
    // These three are declared before the server because its handler uses them until it returns.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    sdktest::LoopbackServer slow([&](httplib::Server& s) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            res.set_content("{}", "application/json");
        });
    });
    LocalRemoteConfigService::Options o;
    o.source = slow.Url("/slow");
    o.readTimeoutSeconds = 0.2;
    o.nowMs = [this] { return nowMs; };
    LocalRemoteConfigService service(o);
    // Returns through the 0.2-second read timeout while the handler is still waiting.
    Fetch(service);
    {
        // The handler waits until this flag is set, so it must be released before the server goes
        // out of scope, or its thread would stay blocked. Changing the flag under the mutex keeps
        // the wake-up from being missed.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_EQ(service.Info().status, LastFetchStatus::Failure);
    EXPECT_EQ(service.Info().reason, FetchFailureReason::Error);
    EXPECT_NE(service.Info().detail.find("timed out"), std::string::npos) << service.Info().detail;
}

// Drives the whole path through FirebaseManager: fetch, activate, then copy each defined key into
// the stored preferences that NB_Data reads.
class RemotePipelineTest : public RemoteConfigHttpTest {
protected:
    void SetUp() override {
        RemoteConfigHttpTest::SetUp();
        // The defaults differ from the values stored below, such as 45 against 50 for ads_interval
        // and "packaged" against "earlier" for title, so a test can tell a kept value from a
        // fallback.
        WriteDefinitions({
            {"show_open_ads", "BOOLEAN", "true"},
            {"resume_ads", "BOOLEAN", "true"},
            {"ads_interval", "NUMBER", "45"},
            {"time_reload_collap_ad", "NUMBER", "30"},
            {"title", "STRING", "packaged"},
            {"list_tab_show", "JSON", "{}"},
            {"list_item_lock", "JSON", "{}"},
            {"rating_popup", "BOOLEAN", "true"},
        });
        Services::SetAnalytics(std::make_unique<ScriptedAnalyticsService>());
        // Uses the same options as the plain service tests, so the pipeline talks to the scripted
        // server and follows the fake clock.
        remote = Install<LocalRemoteConfigService>(&Services::SetRemoteConfig, Options());
        StartApp();
        // Values an earlier run copied.
        Prefs().SetInt("ads_interval", 50);
        Prefs().SetInt("show_open_ads", 1);
        Prefs().SetString("list_tab_show", "{\"listTabShow\":[1]}");
        Prefs().SetString("title", "earlier");
    }

    // One complete pass. The first call has to go through Init(), which fetches as part of getting
    // ready; once the manager is ready, later calls in the same test only fetch again.
    void RunPipeline() {
        FirebaseManager* manager = FirebaseManager::Instance();
        if (!FirebaseManager::IsReady()) {
            manager->Init();
        } else {
            manager->FetchDataAsync();
        }
        Settle([&] { remote->WaitIdle(); });
    }

    LocalRemoteConfigService* remote = nullptr;
};

TEST_F(RemotePipelineTest, FetchedValuesAreCopiedWithEveryConversionDespiteTheThrottledSecondFetch) {
    script.body = R"({
        "show_open_ads": false, "resume_ads": true, "ads_interval": 12.9, "time_reload_collap_ad": -7.8,
        "title": "remote", "list_tab_show": "{\"listTabShow\":[2,3],\"listTabMixDoll\":[2]}",
        "list_item_lock": {"lockAds": [[1]], "lockDiamond": [[-2]]}
    })";
    RunPipeline();
    ASSERT_TRUE(FirebaseManager::IsDoneRemote());
    // The second fetch of the pipeline was throttled; activation and copy ran anyway.
    EXPECT_EQ(script.Requests(), 1);
    // Info() describes the latest attempt, so it shows the throttled one although the first fetch
    // brought the values.
    EXPECT_EQ(remote->Info().reason, FetchFailureReason::Throttled);
    // Booleans are stored as 0 or 1. The fallback of -1 tells a missing key from a stored false.
    EXPECT_EQ(Prefs().GetInt("show_open_ads", -1), 0);
    EXPECT_EQ(Prefs().GetInt("resume_ads", -1), 1);
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 12);
    // Numbers are cut toward zero: 12.9 gives 12 and -7.8 gives -7, where rounding down would give
    // -8.
    EXPECT_EQ(NB_Data::GetIntData("time_reload_collap_ad"), -7);
    EXPECT_EQ(NB_Data::GetStringData("title"), "remote");
    // A JSON value may arrive as text, as here, or as a plain object, as list_item_lock does; both
    // end up stored as JSON text.
    EXPECT_EQ(NB_Data::GetJsonData("list_tab_show"), "{\"listTabShow\":[2,3],\"listTabMixDoll\":[2]}");
    EXPECT_EQ(NB_Data::GetJsonData("list_item_lock"), "{\"lockAds\":[[1]],\"lockDiamond\":[[-2]]}");
    // The document lacks this key, so nothing is stored for it and the read below gets the
    // packaged default.
    EXPECT_FALSE(Prefs().HasKey("rating_popup"));
    EXPECT_TRUE(NB_Data::GetBoolData("rating_popup"));
}

TEST_F(RemotePipelineTest, BadValuesKeepTheirStoredValueWhileGoodOnesCopy) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Each body pairs one unusable value with a good resume_ads. 2147483648 is one above the
    // largest 32-bit integer and -2147483649 one below the smallest.
    const Case cases[] = {
        {"number as text with a space", R"({"ads_interval": " 60", "resume_ads": false})"},
        {"boolean as number", R"({"show_open_ads": 0, "resume_ads": false})"},
        {"json that does not parse", R"({"list_tab_show": "{listTabShow:", "resume_ads": false})"},
        {"string as number", R"({"title": 5, "resume_ads": false})"},
        {"above 32 bits", R"({"ads_interval": 2147483648.0, "resume_ads": false})"},
        {"below 32 bits", R"({"ads_interval": -2147483649, "resume_ads": false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set back to 1 so that the 0 expected below proves this case's document was copied, not
        // an earlier one.
        Prefs().SetInt("resume_ads", 1);
        script.body = c.body;
        nowMs += 120'000;
        RunPipeline();
        EXPECT_EQ(Prefs().GetInt("resume_ads", -1), 0) << "the good key of the document";
        EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 50);
        EXPECT_TRUE(NB_Data::GetBoolData("show_open_ads"));
        EXPECT_EQ(NB_Data::GetJsonData("list_tab_show"), "{\"listTabShow\":[1]}");
        EXPECT_EQ(NB_Data::GetStringData("title"), "earlier");
    }
    // The log adds up over the loop: six cases with one refused value each give at least six
    // errors.
    EXPECT_GE(Log().Count(Level::Error, "keeping its stored value"), 6);
}

TEST_F(RemotePipelineTest, LargestThirtyTwoBitNumbersStillCopy) {
    // The fraction is cut off before the range is checked: 2147483647.9 is above the largest
    // integer but becomes 2147483647, which fits.
    script.body = R"({"ads_interval": 2147483647.9, "time_reload_collap_ad": -2147483648})";
    RunPipeline();
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 2147483647);
    EXPECT_EQ(NB_Data::GetIntData("time_reload_collap_ad"), -2147483648);
}

TEST_F(RemotePipelineTest, FailedFetchesLeaveTheStoredValuesAndTheGameGoesOn) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // Every body carries a 1 for ads_interval that must not get through. The malformed one lacks
    // its closing brace, and 1e400 is too large for a double, so the parser refuses the whole
    // document.
    const Case cases[] = {
        {"server error", 500, R"({"ads_interval": 1})"},
        {"not an object", 200, R"([{"ads_interval": 1}])"},
        {"malformed", 200, R"({"ads_interval": 1)"},
        {"number overflow", 200, R"({"ads_interval": 1e400})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.status = c.status;
        script.body = c.body;
        nowMs += 120'000;
        RunPipeline();
        // A failed fetch still brings the pipeline to its end, so code that waits for this flag is
        // not held up.
        EXPECT_TRUE(FirebaseManager::IsDoneRemote());
        EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 50);
        EXPECT_EQ(NB_Data::GetStringData("title"), "earlier");
    }
    EXPECT_TRUE(Log().HasAny("Fetch failed for unknown reason"));
}

class RemoteConfigFlagTest : public sdktest::SdkTest {};

TEST_F(RemoteConfigFlagTest, CommandLineSourceOverridesTheSetting) {
    WriteDefinitions({{"ads_interval", "NUMBER", "45"}});
    // This file is never written. If the setting won, the fetch would fail and the value would be
    // the packaged 45 instead of 8.
    WriteSettings({{"remote_config_url", (Root() / "absent.json").string()}});
    WriteFile(Root() / "flag.json", R"({"ads_interval": 8})");
    Services::SetAnalytics(std::make_unique<ScriptedAnalyticsService>());
    StartApp((Root() / "flag.json").string());
    // The app chooses the service itself in this test, so the cast checks that it chose the local
    // one and gives access to WaitIdle().
    auto* remote = dynamic_cast<LocalRemoteConfigService*>(&Services::RemoteConfig());
    ASSERT_NE(remote, nullptr);
    FirebaseManager::Instance()->Init();
    Settle([&] { remote->WaitIdle(); });
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 8);
}

}  // namespace
