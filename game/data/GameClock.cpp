/*
 * Gives the wall time as a replaceable source plus an offset, and converts times to and from text.
 * NowUtc adds the two shared statics, _now and _jumpSeconds; SetNowForTesting and StartAt replace
 * the first and clear the second, so JumpBy has to come after them to count. Time stamps use UTC
 * while LocalDate uses the device's zone, so the two can name different days for one moment.
 */
#include "game/data/GameClock.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>

std::time_t GameClock::NowUtc() {
    return (_now ? _now() : std::time(nullptr)) + static_cast<std::time_t>(_jumpSeconds);
}

CalendarDate GameClock::LocalDate(std::time_t utc) {
    std::tm tm{};
    localtime_r(&utc, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void GameClock::SetNowForTesting(std::function<std::time_t()> now) {
    _now = std::move(now);
    _jumpSeconds = 0;
}

void GameClock::StartAt(std::time_t start, std::function<double()> elapsedSeconds) {
    // The elapsed time is read again at each NowUtc call, and the cast drops fractions: 2.9
    // seconds moves the clock by 2.
    _now = [start, elapsed = std::move(elapsedSeconds)] {
        return start + static_cast<std::time_t>(elapsed ? elapsed() : 0.0);
    };
    _jumpSeconds = 0;
}

void GameClock::JumpBy(long long seconds) {
    _jumpSeconds += seconds;
}

std::string GameClock::FormatTimeStamp(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    char text[96];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::optional<std::time_t> GameClock::ParseTimeStamp(const std::string& text) {
    // Fixed positions: two-digit fields, a four-digit year, '/', ' ' and ':' separators.
    static constexpr const char* kShape = "dd/dd/dddd dd:dd:dd";
    if (text.size() != 19)
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const char want = kShape[i];
        const char c = text[i];
        if (want == 'd' ? (c < '0' || c > '9') : c != want)
            return std::nullopt;
    }
    // The shape check above has proved that each position read here holds a digit, so the fields
    // cannot be negative.
    auto number = [&](size_t at, size_t digits) {
        int v = 0;
        for (size_t i = 0; i < digits; ++i)
            v = v * 10 + (text[at + i] - '0');
        return v;
    };
    const int month = number(0, 2), day = number(3, 2), year = number(6, 4);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be checked before it indexes kDays. A second of 60 is refused, so a leap
    // second does not parse.
    if (month < 1 || month > 12 || year < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const int monthDays = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > monthDays)
        return std::nullopt;
    // Counted in 64 bits rather than through timegm: a 32-bit time_t (32-bit ARM phones) cannot
    // hold a time past January 2038, and timegm's -1 for that is itself a valid time.
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                         std::chrono::day{unsigned(day)}};
    // For "01/02/1970 00:00:10" the date is day 1 after the epoch, which gives 1 * 86400 + 10 =
    // 86410.
    const int64_t seconds =
        int64_t{date.time_since_epoch().count()} * 86400 + hour * 3600 + minute * 60 + second;
    if (seconds < std::numeric_limits<std::time_t>::min() ||
        seconds > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}
