// The local analytics log, its uploader, and the attribution log.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <sstream>

#include "SdkTestSupport.h"
#include "sdk/NB_Settings.h"
#include "sdk/SDKManager.h"
#include "sdk/services/JsonLinesWriter.h"
#include "sdk/services/LocalAnalyticsService.h"
#include "sdk/services/LocalAttributionService.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;
using Level = engine::LogLevel;

namespace {

// Read in binary, so the result can be compared byte for byte with what the collector received. A
// missing file gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Parses the file line by line. parse throws on a torn or blank line, so a test that reads a log
// through here also checks that it holds only whole JSON lines. ordered_json keeps the keys in
// file order, which the layout test relies on; the plain json type would sort them. A missing file
// gives an empty list.
std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

class AnalyticsTest : public sdktest::SdkTest {
protected:
    LocalAnalyticsService::Options Options() {
        LocalAnalyticsService::Options o;
        o.dataDir = DataDir().string();
        // The clock reads the fixture's nowMs at each call, so a test moves time by changing that
        // field. A service made with these options must not outlive the fixture.
        o.nowMs = [this] { return nowMs; };
        // These are real waits between upload tries, from 1 ms up to 4 ms, so tests with a failing
        // collector still finish quickly.
        o.upload.backoffSeconds = 0.001;
        o.upload.backoffMaxSeconds = 0.004;
        return o;
    }
    std::filesystem::path EventsPath() { return DataDir() / "analytics/events.jsonl"; }

    int64_t nowMs = 1'700'000'000'000;
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLineInTheDocumentedLayout) {
    LocalAnalyticsService service(Options());
    service.LogEvent("ev_open_battle_mode", {});
    nowMs += 1500;
    service.LogEvent("ad_impression", {{"ad_platform", "house"}, {"value", 0.0012}, {"count", 3}});
    // The byte C3 opens a two-byte UTF-8 sequence whose second byte is absent. nlohmann's dump
    // throws on such text by default, so a third line that exists and parses shows that bad text
    // costs neither the event nor the log.
    service.LogEvent("bad_text", {{"name", std::string("caf\xC3", 4)}});
    service.Flush();

    auto lines = ReadLines(EventsPath());
    ASSERT_EQ(lines.size(), 3u);
    // The keys are compared as a list, so their order in the line is part of the layout, not just
    // their presence.
    std::vector<std::string> keys;
    for (const auto& [key, value] : lines[1].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"t", "session", "name", "params"}));
    EXPECT_EQ(lines[0]["t"], 1'700'000'000'000);
    EXPECT_EQ(lines[0]["name"], "ev_open_battle_mode");
    EXPECT_TRUE(lines[0]["params"].is_object() && lines[0]["params"].empty());
    EXPECT_EQ(lines[1]["t"], 1'700'000'001'500);
    EXPECT_EQ(lines[1]["params"]["ad_platform"], "house");
    EXPECT_EQ(lines[1]["params"]["value"], 0.0012);
    EXPECT_EQ(lines[1]["params"]["count"], 3);
    EXPECT_EQ(lines[0]["session"], lines[1]["session"]);
    EXPECT_FALSE(lines[0]["session"].get<std::string>().empty());
}

TEST_F(AnalyticsTest, ALongSilenceStartsANewSession) {
    LocalAnalyticsService service(Options());
    EXPECT_EQ(service.SessionTimeoutSeconds(), 30 * 60);
    service.SetSessionTimeout(60);
    service.LogEvent("a", {});
    nowMs += 60'000;
    service.LogEvent("b", {});  // exactly the timeout: same session
    // b came at 60,000 ms and c comes at 120,001, a silence of 60,001 ms: the shortest one that
    // exceeds the 60 s limit.
    nowMs += 60'001;
    service.LogEvent("c", {});
    service.Flush();
    auto lines = ReadLines(EventsPath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["session"], lines[1]["session"]);
    EXPECT_NE(lines[1]["session"], lines[2]["session"]);
}

// A full disk in the middle of an append: what reached the file of that batch
// is taken back, so the next line does not run into a torn one.
TEST_F(AnalyticsTest, AFailedAppendLeavesOnlyWholeLines) {
    const auto path = DataDir() / "analytics/events.jsonl";
    JsonLinesWriter writer(path.string());
    writer.Append(R"({"n":1})");
    writer.Flush();
    const auto size = std::filesystem::file_size(path);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The first line and its newline take 8 bytes, so the limit becomes 18. The next line is much
    // longer than the 10 bytes left and is cut partway through.
    rlimit tight = saved;
    tight.rlim_cur = size + 10;  // room for part of the next line only
    // By default SIGXFSZ ends the process when a write passes the file size limit. With the signal
    // ignored the write fails with an error instead, and that error path is what is tested here.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    writer.Append(R"({"n":2,"pad":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})");
    writer.Flush();
    // The limit and the signal setting hold for the whole process, so both go back before the
    // checks; otherwise any other file written meanwhile would be cut at 18 bytes too.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_TRUE(Log().Has(Level::Error, "cannot append"));
    writer.Append(R"({"n":3})");
    writer.Flush();
    EXPECT_EQ(ReadAll(path), "{\"n\":1}\n{\"n\":3}\n");
}

TEST_F(AnalyticsTest, DisabledAnalyticsReportsUnavailableAndKeepsNothing) {
    auto o = Options();
    o.enabled = false;
    LocalAnalyticsService service(o);
    // Both services in this test answer into this variable. It stays empty until a callback runs,
    // and its later change from UnavailableDisabled to Available shows that the second service
    // answered too.
    std::optional<DependencyStatus> status;
    service.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    EXPECT_FALSE(status);  // answered later, on the main thread
    Drain();
    EXPECT_EQ(status, DependencyStatus::UnavailableDisabled);
    service.LogEvent("a", {});
    service.Flush();
    EXPECT_FALSE(std::filesystem::exists(EventsPath()));

    LocalAnalyticsService enabled(Options());
    enabled.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    Drain();
    EXPECT_EQ(status, DependencyStatus::Available);
}

TEST_F(AnalyticsTest, SettingsChooseTheService) {
    WriteSettings({{"analytics_enabled", false}, {"analytics_url", ""}});
    StartApp();
    // With analytics switched off the app still installs the local service rather than another
    // class; it is this service that answers that analytics is unavailable.
    auto* service = dynamic_cast<LocalAnalyticsService*>(&Services::Analytics());
    ASSERT_NE(service, nullptr);
    std::optional<DependencyStatus> status;
    service->CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    Drain();
    EXPECT_EQ(status, DependencyStatus::UnavailableDisabled);
    EXPECT_EQ(service->Uploader(), nullptr);
}

// A collector on loopback that records what it accepted.
class Collector {
public:
    Collector()
        : server([this](httplib::Server& s) {
              // Runs on a thread of the server while the test reads the results on its own, so the
              // counters and the text are guarded by the mutex. Every request is counted whatever
              // its answer. Planned failures answer 503 first, then status applies: after Set(2,
              // 200) two requests get 503 and the third gets 200. Only bodies answered with 200
              // are added to accepted.
              s.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard lock(mutex);
                  ++requests;
                  res.status = failuresLeft > 0 ? 503 : status;
                  if (failuresLeft > 0)
                      --failuresLeft;
                  if (res.status == 200) {
                      accepted += req.body;
                      EXPECT_EQ(req.get_header_value("Content-Type"), "application/x-ndjson");
                  }
                  seen.notify_all();
              });
          }) {}
    std::string Url() { return server.Url("/collect"); }
    std::string Accepted() {
        std::lock_guard lock(mutex);
        return accepted;
    }
    // Counts requests of any outcome, the 503s included, and blocks without a timeout until the
    // total since construction reaches count.
    void WaitForRequests(int count) {
        std::unique_lock lock(mutex);
        seen.wait(lock, [&] { return requests >= count; });
    }
    // Both values change under one lock, so a request sees either the old plan or the new one,
    // never half of each.
    void Set(int failures, int answer) {
        std::lock_guard lock(mutex);
        failuresLeft = failures;
        status = answer;
    }
    int Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    std::mutex mutex;
    std::condition_variable seen;
    int failuresLeft = 0;
    int status = 200;
    int requests = 0;
    std::string accepted;
    // Declared last so that it is built after the mutex, counters and text its handler uses, and
    // destroyed before them. Further up, a request could touch members not yet built or already
    // gone.
    sdktest::LoopbackServer server;
};

TEST_F(AnalyticsTest, UploaderRetriesUntilTheCollectorTakesTheLog) {
    Collector collector;
    collector.Set(2, 200);
    auto o = Options();
    o.uploadUrl = collector.Url();
    LocalAnalyticsService service(o);
    ASSERT_NE(service.Uploader(), nullptr);
    for (const char* name : {"a", "b", "c"})
        service.LogEvent(name, {});
    service.Flush();
    // Progress is measured in bytes of the log, so the size after the flush stands for all three
    // lines being delivered.
    const uint64_t size = std::filesystem::file_size(EventsPath());
    ASSERT_TRUE(service.Uploader()->WaitForDelivered(size, std::chrono::seconds(60)));
    EXPECT_EQ(collector.Accepted(), ReadAll(EventsPath()));
    // Two 503s and at least one 200. More are possible, since the three lines may go out in more
    // than one batch.
    EXPECT_GE(collector.Requests(), 3);
    EXPECT_EQ(ReadAll(DataDir() / "analytics/events.offset"), std::to_string(size) + "\n");
}

TEST_F(AnalyticsTest, UndeliveredEventsSurviveARestartAndDeliveredOnesAreNotResent) {
    Collector collector;
    auto o = Options();
    o.uploadUrl = collector.Url();
    {
        LocalAnalyticsService first(o);
        first.LogEvent("delivered", {});
        first.Flush();
        ASSERT_TRUE(first.Uploader()->WaitForDelivered(std::filesystem::file_size(EventsPath()),
                                                       std::chrono::seconds(60)));
        collector.Set(1'000'000, 200);  // the collector goes down
        // Read once the first event is delivered and nothing else is waiting, so the next request
        // can only carry the kept events.
        const int before = collector.Requests();
        first.LogEvent("kept_1", {});
        first.LogEvent("kept_2", {});
        first.Flush();
        // Makes sure the kept lines were tried and turned away at least once before the first run
        // ends, so the second run takes over after a failed upload.
        collector.WaitForRequests(before + 1);
    }
    const std::string firstRun = ReadAll(EventsPath());
    collector.Set(0, 200);
    LocalAnalyticsService second(o);
    second.LogEvent("next_run", {});
    second.Flush();
    ASSERT_TRUE(second.Uploader()->WaitForDelivered(std::filesystem::file_size(EventsPath()),
                                                    std::chrono::seconds(60)));
    // One comparison covers both halves of the test: a lost kept line would make the accepted text
    // shorter, a resent one longer.
    EXPECT_EQ(collector.Accepted(), ReadAll(EventsPath()));
    // rfind with position 0 can match only at the start, so this checks that the second run
    // appended to the old log and left its lines as they were.
    EXPECT_EQ(ReadAll(EventsPath()).rfind(firstRun, 0), 0u);
}

TEST_F(AnalyticsTest, ARefusedBatchIsSkippedSoLaterEventsStillGo) {
    Collector collector;
    collector.Set(0, 400);
    auto o = Options();
    o.uploadUrl = collector.Url();
    LocalAnalyticsService service(o);
    service.LogEvent("refused", {});
    service.Flush();
    // Delivered here means dealt with: after a 400 the offset moves past the batch although
    // nothing was accepted. A 503 leaves the batch to be tried again, as in the retry test.
    ASSERT_TRUE(service.Uploader()->WaitForDelivered(std::filesystem::file_size(EventsPath()),
                                                     std::chrono::seconds(60)));
    EXPECT_EQ(collector.Accepted(), "");
    EXPECT_TRUE(Log().Has(Level::Error, "refused a batch"));
    collector.Set(0, 200);
    service.LogEvent("accepted", {});
    service.Flush();
    const uint64_t size = std::filesystem::file_size(EventsPath());
    ASSERT_TRUE(service.Uploader()->WaitForDelivered(size, std::chrono::seconds(60)));
    EXPECT_NE(collector.Accepted().find("\"accepted\""), std::string::npos);
    EXPECT_EQ(collector.Accepted().find("\"refused\""), std::string::npos);
}

// Past its limit the log keeps what the collector has not taken; with no
// collector, or one out of reach, the newest lines. Whatever the timing of
// deliveries against rotations, no line is delivered twice or out of order,
// none is skipped unless a rotation dropped it (and said so), and the log
// only ever holds whole lines.
TEST_F(AnalyticsTest, TheLogIsRotatedPastItsLimitAndNothingDeliveredTwiceOrSkipped) {
    // InStep waits for delivery after each flush, Racing never waits while writing, and Down
    // answers 503 until the writing is over. None sets no upload address at all.
    enum class Collects { None, InStep, Racing, Down };
    struct Case {
        const char* name;
        Collects collects;
    };
    const Case cases[] = {{"no collector", Collects::None},
                          {"collector keeping up", Collects::InStep},
                          {"collector racing the writer", Collects::Racing},
                          {"collector down", Collects::Down}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with neither log nor offset; an offset stored by the case before would
        // point into a log that no longer exists.
        std::filesystem::remove_all(DataDir() / "analytics");
        Collector collector;
        auto o = Options();
        // With its 40 x's each line takes more than 100 bytes, so 120 events write over 12,000 and
        // the log has to be rotated several times within a case.
        o.maxLogBytes = 2000;
        if (c.collects != Collects::None)
            o.uploadUrl = collector.Url();
        if (c.collects == Collects::Down)
            collector.Set(1'000'000, 200);
        // Counted before the case writes anything, so warnings from earlier cases are not taken
        // for this one's. A drop can be reported in either of two wordings.
        const int dropsBefore = Log().Count(Level::Warning, "bytes were dropped") +
                                Log().Count(Level::Warning, "not yet delivered were dropped");
        LocalAnalyticsService service(o);
        std::vector<std::string> sent;
        for (int i = 0; i < 120; ++i) {
            sent.push_back("e" + std::to_string(i));
            service.LogEvent(sent.back(), {{"pad", std::string(40, 'x')}});
            // Flushes after events 0, 7, 14 and so on up to 119.
            if (i % 7 != 0)
                continue;
            service.Flush();  // batches of different sizes
            if (c.collects == Collects::InStep) {
                ASSERT_TRUE(service.Uploader()->WaitForDelivered(std::filesystem::file_size(EventsPath()),
                                                                 std::chrono::seconds(60)));
            }
        }
        service.Flush();
        // In the racing case a drop depends on timing, so the warnings decide below whether every
        // event must have arrived.
        const bool dropped = Log().Count(Level::Warning, "bytes were dropped") +
                                 Log().Count(Level::Warning, "not yet delivered were dropped") >
                             dropsBefore;
        EXPECT_LE(std::filesystem::file_size(EventsPath()), 2000u);
        EXPECT_FALSE(std::filesystem::exists(EventsPath().string() + ".tmp"));
        // Compared from the end backwards, so kept must be the tail of sent: e119, e118 and so on,
        // without a gap. An empty list passes this check, which is why the case without a
        // collector also demands that something was kept.
        std::vector<std::string> kept;
        for (const auto& line : ReadLines(EventsPath()))
            kept.push_back(line["name"]);
        // The newest lines, none missing between them.
        EXPECT_TRUE(std::equal(kept.rbegin(), kept.rend(), sent.rbegin()));
        if (c.collects == Collects::None) {
            EXPECT_TRUE(dropped);
            EXPECT_FALSE(kept.empty());
            continue;
        }
        collector.Set(0, 200);
        service.Uploader()->Notify();
        ASSERT_TRUE(service.Uploader()->WaitForDelivered(std::filesystem::file_size(EventsPath()),
                                                         std::chrono::seconds(60)));
        std::vector<int> delivered;
        std::istringstream accepted(collector.Accepted());
        // "e17" becomes 17, because order has to be judged by number: as text, e10 would come
        // before e9.
        for (std::string line; std::getline(accepted, line);)
            delivered.push_back(std::stoi(nlohmann::json::parse(line)["name"].get<std::string>().substr(1)));
        // Sorted with no equal neighbours means strictly increasing, so no line came twice or out
        // of order. Gaps pass here, since a rotation may have dropped lines.
        EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()) &&
                    std::adjacent_find(delivered.begin(), delivered.end()) == delivered.end());
        // What the log kept reaches the collector, after whatever went before.
        ASSERT_GE(delivered.size(), kept.size());
        // Lines up the two ends: with 120 delivered and 10 kept, delivered[110] is compared with
        // kept[0] and delivered[119] with kept[9].
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ("e" + std::to_string(delivered[delivered.size() - kept.size() + i]), kept[i]);
        // As the numbers are strictly increasing, a full count of 120 means that exactly e0 to
        // e119 arrived.
        if (!dropped) {
            EXPECT_EQ(delivered.size(), sent.size());
        }
        if (c.collects == Collects::InStep) {
            EXPECT_FALSE(dropped);
        }
        // Nothing was delivered while over 12,000 bytes were written, so a log held to 2000 must
        // have dropped lines.
        if (c.collects == Collects::Down) {
            EXPECT_TRUE(dropped);
        }
    }
}

// A stop between the steps of a rotation: the copy is put in place only when
// the delivered offset was already moved for it, so the collector neither
// misses lines nor gets them twice.
TEST_F(AnalyticsTest, AnInterruptedRotationLeavesOneWholeLog) {
    struct Case {
        const char* name;
        bool offsetForCopy;  // stopped after the offset was stored for the copy
        const char* log;     // after the next start
        const char* delivered;
    };
    // In the first case the offset still belongs to the old log, with 16 of its 24 bytes
    // delivered. The 8-byte copy must go: offset 16 lies past its end, so c would be missed. In
    // the second case the offset is already 0 for the copy, and keeping the old log with it would
    // send a and b again.
    const Case cases[] = {
        {"stopped before the offset moved", false, "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n", "{\"c\":3}\n"},
        {"stopped before the rename", true, "{\"c\":3}\n", "{\"c\":3}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = DataDir() / "analytics";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(EventsPath()) << "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n";
        const std::string copy = EventsPath().string() + ".tmp";
        std::ofstream(copy) << "{\"c\":3}\n";
        // The offset file identifies the copy by its inode number. A rename leaves that number
        // unchanged, so the stored offset still matches once the copy has taken the log's name.
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        // Two lines of sixteen bytes were delivered before the stop.
        std::ofstream(dir / "events.offset")
            << (c.offsetForCopy ? "0 " + std::to_string(st.st_ino) : std::string("16")) << "\n";

        Collector collector;
        auto o = Options();
        o.uploadUrl = collector.Url();
        LocalAnalyticsService service(o);
        // Checked straight after construction: the service settles which file is the log before
        // its constructor returns.
        EXPECT_EQ(ReadAll(EventsPath()), c.log);
        EXPECT_FALSE(std::filesystem::exists(copy));
        ASSERT_TRUE(service.Uploader()->WaitForDelivered(std::filesystem::file_size(EventsPath()),
                                                         std::chrono::seconds(60)));
        EXPECT_EQ(collector.Accepted(), c.delivered);
    }
}

class AttributionTest : public sdktest::SdkTest {};

TEST_F(AttributionTest, SdkManagerSetsTheHostAndStartsItsServicesOnlyWhenStartedAndOnce) {
    WriteSettings({{"attribution_host_prefix", ""}, {"attribution_host", "attr.example"}});
    auto attribution = std::make_unique<ScriptedAttributionService>();
    auto games = std::make_unique<ScriptedGameAnalyticsService>();
    // Services takes ownership below, so these raw pointers are valid only while the two scripted
    // services stay installed.
    auto* a = attribution.get();
    auto* g = games.get();
    Services::SetAttribution(std::move(attribution));
    Services::SetGameAnalytics(std::move(games));
    StartApp();
    ASSERT_NE(SDKManager::Instance(), nullptr);
    // Frames alone must not start anything; only the explicit StartServices call below does.
    GetApp()->RunFrame(1.0f / 60.0f);
    GetApp()->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(a->hostName, "") << "nothing before the consent step allows it";
    EXPECT_EQ(g->initializations, 0);
    EXPECT_EQ(a->adRevenueStarts, 0);
    SDKManager::Instance()->StartServices();
    // The second call must change nothing, so both counters below stay at 1.
    SDKManager::Instance()->StartServices();
    EXPECT_EQ(a->hostName, "attr.example");
    EXPECT_EQ(g->initializations, 1);
    EXPECT_EQ(a->adRevenueStarts, 1);
}

TEST_F(AttributionTest, EventsAndRevenueAreJsonLines) {
    StartApp();
    SDKManager::PushAFEvent("af_inters_displayed");
    EXPECT_TRUE(Log().Has(Level::Info, "af_sendEvent af_inters_displayed"));
    AdRevenue revenue;
    revenue.network = "house";
    revenue.mediation = "nimbrel";
    revenue.revenue = 0.002;
    revenue.extra = {{"ad_format", "interstitial"}};
    Services::Attribution().StartAdRevenue();
    Services::Attribution().LogAdRevenue(revenue);
    // The records have to be on disk before the file is read back.
    Services::Flush();

    auto lines = ReadLines(DataDir() / "analytics/attribution.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["type"], "event");
    EXPECT_EQ(lines[0]["name"], "af_inters_displayed");
    EXPECT_TRUE(lines[0]["values"].empty());
    EXPECT_EQ(lines[1]["type"], "ad_revenue");
    EXPECT_EQ(lines[1]["revenue"], 0.002);
    EXPECT_EQ(lines[1]["extra"]["ad_format"], "interstitial");
}

}  // namespace
