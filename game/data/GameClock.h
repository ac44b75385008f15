// The wall clock the profile's day and reward checks read, replaceable in
// tests. Time stamps are stored in the invariant form "MM/dd/yyyy HH:mm:ss"
// holding a UTC time.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    bool operator==(const CalendarDate&) const = default;
};

class GameClock {
public:
    // Seconds since the Unix epoch (UTC).
    static std::time_t NowUtc();
    // The local calendar date at `utc` (the device's time zone).
    static CalendarDate LocalDate(std::time_t utc);
    // Replaces the clock; null restores the system clock. Either way the jumps are forgotten.
    static void SetNowForTesting(std::function<std::time_t()> now);
    // A run started with a given wall time: `start` plus the app's elapsed seconds, so a headless
    // run's virtual clock moves the wall clock too.
    static void StartAt(std::time_t start, std::function<double()> elapsedSeconds);
    // Moves the wall clock by `seconds` (back when negative) without anything running in between,
    // as a phone that slept, or whose owner changed its date, would see it.
    static void JumpBy(long long seconds);

    static std::string FormatTimeStamp(std::time_t utc);
    // nullopt for anything that is not exactly a valid "MM/dd/yyyy HH:mm:ss", and for a time
    // this device's time_t cannot hold (past 03:14:07 on 19 January 2038 where it is 32 bits).
    static std::optional<std::time_t> ParseTimeStamp(const std::string& text);

private:
    static inline std::function<std::time_t()> _now;
    static inline long long _jumpSeconds = 0;
};
