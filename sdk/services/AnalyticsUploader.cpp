/*
 * Runs a worker thread that reads whole lines from the log at the delivered offset, posts them and
 * moves the offset on. Run sleeps until there is work, calls DeliverOne with _mutex released, and
 * lets the outcome decide whether to go again, back off or sleep. _fileMutex covers the log's
 * content, _mutex the offset, the flags and the current exchange; where both are held, _fileMutex
 * is taken first. Neither is held across the request, so Rebase may shift the offset meanwhile,
 * and DeliverOne corrects for that through _cutTotal.
 */
#include "sdk/services/AnalyticsUploader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <vector>

#include "sdk/NB_Utils.h"
#include "sdk/services/HttpClient.h"
#include "sdk/services/HttpExchange.h"

namespace NimbrelSDK {
namespace {

constexpr size_t kMaxLineBytes = 1024 * 1024;

}  // namespace

AnalyticsUploader::AnalyticsUploader(Options options) : _options(std::move(options)) {
    // Started in the body, when the members Run uses are already initialized.
    _thread = std::thread([this] { Run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
        _cancel = true;
        // Stop is called under _mutex, as the exchange callback in DeliverOne changes _current
        // under the same lock.
        if (_current)
            _current->Stop();
    }
    _wake.notify_all();
    _thread.join();
}

void AnalyticsUploader::Notify() {
    {
        std::lock_guard lock(_mutex);
        _dirty = true;
    }
    _wake.notify_all();
}

uint64_t AnalyticsUploader::DeliveredOffset() const {
    std::lock_guard lock(_mutex);
    return _offset;
}

int AnalyticsUploader::ConsecutiveFailures() const {
    std::lock_guard lock(_mutex);
    return _failures;
}

bool AnalyticsUploader::WaitForDelivered(uint64_t offset, std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    return _delivered.wait_for(lock, limit, [&] { return _offset >= offset; });
}

// Accepts "1200" or "1200 77" (offset, then inode). An empty line, a number too big for 64 bits or
// trailing characters such as "12x" give nullopt rather than a half-read offset.
std::optional<AnalyticsUploader::StoredOffset> AnalyticsUploader::ReadOffsetFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::string text;
    std::getline(in, text);
    StoredOffset stored;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, stored.offset);
    if (error != std::errc())
        return std::nullopt;
    if (at != end) {
        uint64_t inode = 0;
        if (*at != ' ')
            return std::nullopt;
        auto [inodeEnd, inodeError] = std::from_chars(at + 1, end, inode);
        if (inodeError != std::errc() || inodeEnd != end)
            return std::nullopt;
        stored.inode = inode;
    }
    return stored;
}

void AnalyticsUploader::LoadOffset() {
    // No offset file is the normal first run: the offset stays 0 and nothing is logged.
    if (!std::filesystem::exists(_options.offsetPath))
        return;
    if (auto stored = ReadOffsetFile(_options.offsetPath)) {
        _offset = stored->offset;
    } else {
        NB_Utils::LogWarning("analytics upload offset unreadable; delivering the log from the start");
    }
}

// Writes a temporary file and renames it over the old one, so a reader finds either the old offset
// or the new one. Callers hold _mutex. A failure is only logged; the offset in memory still counts
// for this run.
void AnalyticsUploader::StoreOffset(uint64_t offset, std::optional<uint64_t> inode) {
    const std::string temp = _options.offsetPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << offset;
        if (inode)
            out << ' ' << *inode;
        out << '\n';
        if (!out) {
            NB_Utils::LogError("cannot write " + temp);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, _options.offsetPath, ec);
    if (ec)
        NB_Utils::LogError("cannot replace " + _options.offsetPath + ": " + ec.message());
}

// Holds both mutexes while `replace` runs, so `replace` must not call back into this object. With
// 900 bytes delivered, a cut of 600 leaves offset 300; with 400 delivered it leaves 0.
bool AnalyticsUploader::Rebase(uint64_t cut, uint64_t copyInode, const std::function<bool()>& replace) {
    std::lock_guard file(_fileMutex);
    std::unique_lock lock(_mutex);
    _delivered.wait(lock, [this] { return _loaded; });  // the stored offset, not the start's 0
    const uint64_t moved = _offset > cut ? _offset - cut : 0;
    StoreOffset(moved, copyInode);
    if (!replace()) {
        // The file already holds the moved offset, so the old one is written back for the log that
        // stays.
        StoreOffset(_offset);
        return false;
    }
    _offset = moved;
    _cutTotal += cut;
    return true;
}

// With the defaults, failures 1, 2 and 3 wait about 2, 4 and 8 seconds; the ninth would reach 512
// and is held at 300. The loop ends at the cap, so a long outage cannot grow the value without
// bound. The jitter comes after the cap, making 300 anything from 240 to 360.
std::chrono::milliseconds AnalyticsUploader::Backoff(int failures) {
    double seconds = _options.backoffSeconds;
    for (int i = 1; i < failures && seconds < _options.backoffMaxSeconds; ++i)
        seconds *= 2.0;
    seconds = std::min(seconds, _options.backoffMaxSeconds);
    // Spread retries of many devices after a collector outage.
    static thread_local std::mt19937 rng{std::random_device{}()};
    seconds *= std::uniform_real_distribution<double>(0.8, 1.2)(rng);
    return std::chrono::milliseconds(NB_Utils::SecondsToMillis(seconds));
}

AnalyticsUploader::Outcome AnalyticsUploader::DeliverOne() {
    std::unique_lock file(_fileMutex);
    uint64_t offset = 0;
    uint64_t cutAtRead = 0;
    {
        std::lock_guard lock(_mutex);
        offset = _offset;
        // Remembered with the offset under one lock, so rotations after this point can be told
        // from earlier ones.
        cutAtRead = _cutTotal;
    }
    std::error_code ec;
    uint64_t size =
        std::filesystem::exists(_options.logPath, ec) ? std::filesystem::file_size(_options.logPath, ec) : 0;
    if (ec)
        size = 0;
    if (size < offset) {
        NB_Utils::LogWarning(
            "analytics log is shorter than what was delivered; it was replaced, starting over");
        offset = 0;
        std::lock_guard lock(_mutex);
        _offset = 0;
    }
    // Everything in the log is delivered.
    if (size == offset)
        return Outcome::Idle;

    std::ifstream in(_options.logPath, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string batch;
    // At least one byte, so a zero batch size still reads something.
    const size_t want = std::max<size_t>(1, _options.maxBatchBytes);
    batch.resize(static_cast<size_t>(std::min<uint64_t>(want, size - offset)));
    in.read(batch.data(), static_cast<std::streamsize>(batch.size()));
    batch.resize(static_cast<size_t>(in.gcount()));
    // The batch ends at its last newline; a partial line behind it waits for a later round.
    // "a\nb\nc" gives cut 3 and sends the four bytes "a\nb\n".
    size_t cut = batch.rfind('\n');
    if (cut == std::string::npos) {
        // One line longer than a batch: send it alone, within reason.
        while (cut == std::string::npos && in && batch.size() < kMaxLineBytes) {
            char chunk[4096];
            in.read(chunk, sizeof(chunk));
            size_t got = static_cast<size_t>(in.gcount());
            size_t before = batch.size();
            batch.append(chunk, got);
            // Only the new chunk is searched, as the bytes before it held no newline.
            size_t nl = batch.find('\n', before);
            if (nl != std::string::npos)
                cut = nl;
            if (got == 0)
                break;
        }
        if (cut == std::string::npos) {
            // Reaching the end of the file below the limit means an unfinished line: the offset
            // stays, and a later Notify brings the thread back to it.
            if (offset + batch.size() >= size && batch.size() < kMaxLineBytes)
                return Outcome::Idle;  // line still being written
            NB_Utils::LogError("analytics log holds an overlong line; skipped");
            std::lock_guard lock(_mutex);
            _offset = offset + batch.size();
            StoreOffset(_offset);
            _delivered.notify_all();
            return Outcome::Progress;
        }
    }
    batch.resize(cut + 1);
    file.unlock();  // a rotation may run while the batch travels

    HttpRequest request;
    request.method = "POST";
    request.url = _options.url;
    request.body = batch;
    request.contentType = "application/x-ndjson";
    request.connectTimeoutSeconds = _options.connectTimeoutSeconds;
    request.readTimeoutSeconds = _options.readTimeoutSeconds;
    request.totalTimeoutSeconds = _options.totalTimeoutSeconds;
    request.maxResponseBytes = 64 * 1024;
    // The callback publishes the running exchange for the destructor. If the stop came before
    // there was an exchange to stop, the _stop check here stops it instead.
    HttpResponse response = HttpClient::Send(request, &_cancel, [this](HttpExchange* client) {
        std::lock_guard lock(_mutex);
        _current = client;
        if (client && _stop)
            client->Stop();
    });
    // The offset stays put on shutdown, so the batch goes out again in the next run even if it had
    // just arrived.
    if (_cancel)
        return Outcome::Idle;

    const bool delivered = response.Succeeded();
    // A 4xx other than 408 and 429 would meet the same answer again, so the offset moves past the
    // batch as if delivered.
    const bool refused = response.error == HttpResponse::Error::None && response.status >= 400 &&
                         response.status < 500 && response.status != 408 && response.status != 429;
    if (!delivered && !refused) {
        std::string why =
            response.error != HttpResponse::Error::None
                ? std::string(HttpResponse::ErrorName(response.error)) + ": " + response.errorText
                : "HTTP " + std::to_string(response.status);
        NB_Utils::LogWarning("analytics upload failed (" + why + "); will retry");
        return Outcome::Retry;
    }
    if (refused) {
        NB_Utils::LogError("analytics collector refused a batch of " + std::to_string(batch.size()) +
                           " bytes (HTTP " + std::to_string(response.status) + "); skipped");
    }
    std::lock_guard lock(_mutex);
    // Rotations since the read moved the log's front: the batch ends `cut` bytes earlier now,
    // or before the front when they took it whole.
    const uint64_t end = offset + batch.size();
    // Say a batch covered bytes 1000 to 1500. A rotation that cut 1200 meanwhile makes the new
    // offset 300; one that cut 2000 makes it 0.
    const uint64_t cutSince = _cutTotal - cutAtRead;
    _offset = end > cutSince ? end - cutSince : 0;
    StoreOffset(_offset);
    _delivered.notify_all();
    return Outcome::Progress;
}

// Holds _mutex except around DeliverOne, which takes it itself.
void AnalyticsUploader::Run() {
    std::unique_lock lock(_mutex);
    LoadOffset();  // here rather than in the constructor: no file reads on the main thread
    _loaded = true;
    _delivered.notify_all();
    bool retryPending = false;
    std::chrono::steady_clock::time_point retryAt;
    while (!_stop) {
        if (retryPending) {
            // Only a stop ends this wait early; new lines do not shorten the back-off.
            _wake.wait_until(lock, retryAt, [this] { return _stop; });
            if (_stop)
                break;
        } else if (!_dirty) {
            _wake.wait(lock, [this] { return _stop || _dirty; });
            if (_stop)
                break;
        }
        // Cleared before the delivery, so a Notify that arrives during it sets the flag again and
        // is not lost.
        _dirty = false;
        retryPending = false;
        lock.unlock();
        Outcome outcome = DeliverOne();
        lock.lock();
        if (outcome == Outcome::Retry) {
            ++_failures;
            retryPending = true;
            retryAt = std::chrono::steady_clock::now() + Backoff(_failures);
        } else if (outcome == Outcome::Progress) {
            // A skipped batch counts as progress too, since the collector did answer.
            _failures = 0;
            _dirty = true;  // there may be more
        }
    }
}

}  // namespace NimbrelSDK
