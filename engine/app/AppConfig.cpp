/*
 * Turns command-line arguments into an AppConfig and supplies the help text for them. FromArgs
 * walks the arguments once, left to right, writing into a default-filled config, so whatever is
 * not named keeps the default from the header. Numeric text goes through two strict parsers that
 * accept a string only when it is used up to its end, and the start time goes through
 * ParseLocalDateTime. The first bad argument ends the walk with a message and no config. Defaults
 * that depend on several flags are settled after the walk, so flag order does not affect them.
 */
#include "engine/app/AppConfig.h"

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Succeeds only when strtoll stops at the terminator, so "12" gives 12 while "12x" and "x" fail.
// The empty string needs its own test, because there strtoll would also stop at the terminator and
// report 0. *out is left alone on failure.
bool ParseInt(const std::string& s, long long* out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

// Same whole-string rule as ParseInt. strtof also accepts words such as "nan" and "inf", so a
// caller that needs an ordinary number has to check the range itself.
bool ParseFloat(const std::string& s, float* out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

}  // namespace

// Works in two passes: the text is first matched against a shape, then cut into numbers at fixed
// offsets. The result of mktime is compared with what was asked to weed out times that do not
// exist.
std::optional<std::time_t> AppConfig::ParseLocalDateTime(const std::string& text) {
    static constexpr const char* kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != std::strlen(kShape))
        return std::nullopt;
    // In the shape, 'd' stands for one digit and any other character must match itself, so a space
    // in place of the 'T' is refused. After this loop the fixed offsets below hold digits and need
    // no further checks.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return std::nullopt;
    }
    // Reads digits by position. For "2024-03-09T08:05:00", number(5, 2) reads "03" and gives 3.
    auto number = [&](size_t at, size_t digits) {
        int v = 0;
        for (size_t i = 0; i < digits; ++i)
            v = v * 10 + (text[at + i] - '0');
        return v;
    };
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
    tm.tm_year = number(0, 4) - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    // A negative value makes mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    // mktime rewrites its argument with normalised fields, so the copy has to be taken before the
    // call. The comparison also refuses a local time skipped when the clocks go forward, since
    // mktime moves its hour.
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    // mktime rolls impossible fields over (30 February becomes 2 March); such a date was never asked for.
    if (t == static_cast<std::time_t>(-1) || tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon ||
        tm.tm_mday != asked.tm_mday || tm.tm_hour != asked.tm_hour || tm.tm_min != asked.tm_min ||
        tm.tm_sec != asked.tm_sec)
        return std::nullopt;
    return t;
}

// Returns a string literal, so the caller must not free it. The defaults and language ids in the
// text are typed by hand; keep them in step with the initialisers in AppConfig, kLanguageCount and
// the branches of FromArgs.
const char* AppConfig::Usage() {
    return "usage: dollatelier [options]\n"
           "  --window WxH          window size in pixels (default 540x960)\n"
           "  --headless            no window, no audio device; software renderer, virtual clock\n"
           "  --real-time           headless with the real clock instead of the virtual one\n"
           "  --stream              headless, decode pictures on worker threads as a window does\n"
           "  --fixed-dt [SECONDS]  virtual clock stepping SECONDS a frame (default 1/60)\n"
           "  --seed N              seed of the random source\n"
           "  --frames N            stop after N frames\n"
           "  --data-dir DIR        where preferences and saves live\n"
           "  --draw-hashes FILE    write one hash of each frame's draw stream (same seed and script:\n"
           "                        same lines)\n"
           "  --assets DIR          baked asset folder\n"
           "  --scene NAME          start a scene other than the game (WidgetGallery)\n"
           "  --script FILE         run a JSON step script, exit 1 when a step fails\n"
           "  --screenshots DIR     where script screenshots are written\n"
           "  --album DIR           save photos into DIR instead of the photo album\n"
           "  --import-photo FILE   read the look a photo carries, as dropping it on the window does\n"
           "  --remote-config SRC   remote configuration URL or file path\n"
           "  --ads MODE            house ads: house (the settings), fill (every load fills at once),\n"
           "                        nofill (every load fails)\n"
           "  --consent ANSWER      answer the consent form with accept or decline the moment it would\n"
           "                        show (stored as the player's answer)\n"
           "  --now YYYY-MM-DDTHH:MM:SS  start the wall clock at this local time; it then runs with\n"
           "                        the app clock (virtual when headless)\n"
           "  --lang ID             interface language of this run, leaving the stored choice alone:\n"
           "                        0 English, 1 Vietnamese, 2 Chinese, 3 Russian, 4 Hindi\n";
}

std::optional<AppConfig> AppConfig::FromArgs(const std::vector<std::string>& args, std::string* error) {
    AppConfig c;
    // Returning fail(...) both reports and leaves. A null error pointer is allowed and just drops
    // the message; on success *error is not touched.
    auto fail = [&](const std::string& message) -> std::optional<AppConfig> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value, whatever it looks like. It advances the
        // loop's own i, so the value is not read again as an option.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--real-time") {
            c.realTime = true;
        } else if (a == "--stream") {
            c.stream = true;
        } else if (a == "--window") {
            if (!value(&v))
                return fail("--window needs WxH");
            // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" fails
            // because "960x2" is not a whole number. The range is tested as long long, before the
            // narrowing to int.
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), &w) || !ParseInt(v.substr(x + 1), &h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                return fail("--window wants WxH between 64 and 8192, got '" + v + "'");
            }
            c.windowWidth = static_cast<int>(w);
            c.windowHeight = static_cast<int>(h);
        } else if (a == "--fixed-dt") {
            // The value is optional, so the next argument is only peeked at and is consumed when
            // it parses as a number. In "--fixed-dt --headless" the step stays 1/60 and --headless
            // is handled on the next turn.
            c.fixedDt = 1.0f / 60.0f;
            float dt = 0;
            if (i + 1 < args.size() && ParseFloat(args[i + 1], &dt)) {
                ++i;
                // Written as a negated range so that NaN, which fails both comparisons, is refused
                // too. Zero is refused as well, because a fixedDt of 0 means the real clock.
                if (!(dt > 0.0f && dt <= 1.0f))
                    return fail("--fixed-dt wants seconds in (0, 1]");
                c.fixedDt = dt;
            }
        } else if (a == "--seed") {
            long long s = 0;
            if (!value(&v) || !ParseInt(v, &s))
                return fail("--seed needs a number");
            c.seed = static_cast<uint64_t>(s);
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(&v) || !ParseInt(v, &n) || n < 0)
                return fail("--frames needs a count");
            c.frames = static_cast<int>(n);
        } else if (a == "--data-dir") {
            if (!value(&c.dataDir))
                return fail("--data-dir needs a folder");
        } else if (a == "--assets") {
            if (!value(&c.assetDir))
                return fail("--assets needs a folder");
        } else if (a == "--scene") {
            if (!value(&c.scene))
                return fail("--scene needs a name");
        } else if (a == "--script") {
            if (!value(&c.script))
                return fail("--script needs a file");
        } else if (a == "--draw-hashes") {
            if (!value(&c.drawHashesFile))
                return fail("--draw-hashes needs a file");
        } else if (a == "--screenshots") {
            if (!value(&c.screenshotsDir))
                return fail("--screenshots needs a folder");
        } else if (a == "--album") {
            // An empty folder is refused here because an empty albumDir means the platform's photo
            // album.
            if (!value(&c.albumDir) || c.albumDir.empty())
                return fail("--album needs a folder");
        } else if (a == "--import-photo") {
            if (!value(&c.importPhoto) || c.importPhoto.empty())
                return fail("--import-photo needs a file");
        } else if (a == "--remote-config") {
            if (!value(&c.remoteConfig))
                return fail("--remote-config needs a URL or path");
        } else if (a == "--ads") {
            if (!value(&c.ads) || (c.ads != "house" && c.ads != "fill" && c.ads != "nofill"))
                return fail("--ads needs house, fill or nofill");
        } else if (a == "--consent") {
            if (!value(&c.consent) || (c.consent != "accept" && c.consent != "decline"))
                return fail("--consent needs accept or decline");
        } else if (a == "--now") {
            // The assignment inside the condition tests whether the optional holds a value, not
            // whether the time is nonzero, so a start time of 0 is accepted.
            if (!value(&v) || !(c.startClock = ParseLocalDateTime(v)))
                return fail("--now wants a local time YYYY-MM-DDTHH:MM:SS, got '" + v + "'");
        } else if (a == "--lang") {
            long long id = 0;
            // The upper bound is exclusive: with kLanguageCount at 5, ids 0 to 4 pass. The default
            // of -1 cannot be given on the command line.
            if (!value(&v) || !ParseInt(v, &id) || id < 0 || id >= kLanguageCount)
                return fail("--lang needs a language id from 0 to " + std::to_string(kLanguageCount - 1));
            c.lang = static_cast<int>(id);
        } else if (a == "--help" || a == "-h") {
            // Leaves without a config but with an empty message, which tells a request for help
            // from a bad flag, as every other failure has text.
            return fail("");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    // Runs after the loop so that --real-time counts wherever it stands. A fixedDt of 0 here means
    // --fixed-dt was not given, so an explicit step is kept.
    if (c.headless && !c.realTime && c.fixedDt == 0.0f)
        c.fixedDt = 1.0f / 60.0f;
    return c;
}

}  // namespace engine
