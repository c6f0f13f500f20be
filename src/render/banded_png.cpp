/*
 * Gathers rows into stripes on the caller's thread, compresses them on worker threads and appends
 * the results in order to one PNG. The mutex guards the two queues, the error and the stop flag,
 * while the file, its checksum and the stripe being filled belong to the caller's thread. Bands
 * are written until the height is reached, then finish is called once, as it moves the file out.
 */
#include "render/banded_png.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace zelkrin::internal {

namespace {

void appendWord(std::string& out, std::uint32_t value) {
    // Highest byte first, as PNG and zlib store their words: 0x01020304 gives 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

}  // namespace

BandedPngEncoder::BandedPngEncoder(int width, int height, int channels,
                                   const std::vector<PngText>& texts, int threads)
    : width_(width),
      height_(height),
      channels_(channels),
      threadCount_(std::max(threads, 1)),
      stripe_{width, 0, {}, channels},
      adler_(std::uint32_t(adler32(0, nullptr, 0))) {
    file_ = pngStart(width, height, channels, texts);
    // The zlib stream's header: deflate with a 32 KiB window, at the default level.
    appendPngChunk(file_, "IDAT", std::string("\x78\x9c", 2));
}

BandedPngEncoder::~BandedPngEncoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a thread about to wait cannot miss the wake that follows.
        stopping_ = true;
    }
    stripeWaiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

BandedPngEncoder::Deflated BandedPngEncoder::deflated(const Stripe& stripe) {
    const std::string rows = filteredRows(stripe.rows);
    z_stream z = {};
    // The negative window size asks for raw deflate; the zlib header and trailer are written once
    // for the whole stream.
    if (deflateInit2(&z, pngDeflateLevel, Z_DEFLATED, -15, pngDeflateMemLevel,
                     pngDeflateStrategy) != Z_OK) {
        throw std::runtime_error("zlib: out of memory");
    }
    // deflateBound reckons with Z_FINISH, and a full flush can add a little more, hence the 16
    // bytes.
    Deflated out{std::string(deflateBound(&z, uLong(rows.size())) + 16, '\0'), 0, rows.size()};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    z.avail_in = uInt(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
    z.avail_out = uInt(out.bytes.size());
    const int done = deflate(&z, stripe.last ? Z_FINISH : Z_FULL_FLUSH);
    out.bytes.resize(z.total_out);
    deflateEnd(&z);
    if (done != (stripe.last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    out.adler = std::uint32_t(adler32(
        adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), uInt(rows.size())));
    return out;
}

// A thread's work: the next stripe waiting, until the encoder stops.
void BandedPngEncoder::deflateStripes() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        stripeWaiting_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Stripes still waiting are compressed even after a stop, so the destructor's joins wait
        // for them.
        if (waiting_.empty()) return;
        auto [number, stripe] = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        Deflated result;
        std::exception_ptr error;
        try {
            result = deflated(stripe);
        } catch (...) {
            // An exception leaving a thread would end the program, so it is carried to the
            // caller's thread.
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        // A failed stripe is entered too, empty; appendReady rethrows the error before it would
        // use it.
        deflated_.emplace(number, std::move(result));
        stripeDeflated_.notify_one();
    }
}

void BandedPngEncoder::writeBand(const Image& band) {
    const size_t rowBytes = band.rowBytes();
    for (int y = 0; y < band.height; ++y) {
        const auto row = band.pixels.begin() + y * rowBytes;
        stripe_.pixels.insert(stripe_.pixels.end(), row, row + rowBytes);
        ++stripe_.height;
        ++rowsWritten_;
        // The last stripe may be short: 70 rows give stripes of 32, 32 and 6.
        if (stripe_.height == stripeRows || rowsWritten_ == height_) submitStripe();
    }
}

void BandedPngEncoder::submitStripe() {
    // Started here, not earlier: a sheet's worker processes are forked before its first band.
    while (int(threads_.size()) < threadCount_) threads_.emplace_back([this] { deflateStripes(); });
    std::unique_lock<std::mutex> lock(mutex_);
    // A few stripes a thread, or as many as fit in 16 MiB, are held, waiting or deflated,
    // before the caller waits: a band of cells comes as several stripes at once.
    const size_t stripeBytes = stripe_.pixels.size();
    // With 4 threads and rows of 1024 RGB pixels, a stripe is 98304 bytes, so 170 are held rather
    // than 16.
    const int held = std::max(4 * threadCount_, int((16 << 20) / std::max<size_t>(stripeBytes, 1)));
    for (appendReady(lock); submitted_ - appended_ >= held; appendReady(lock)) {
        stripeDeflated_.wait(lock);
    }
    waiting_.emplace_back(submitted_++, Stripe{std::move(stripe_), rowsWritten_ == height_});
    lock.unlock();
    stripeWaiting_.notify_one();
    // The old image was moved from, so a fresh one with no rows takes its place.
    stripe_ = Image{width_, 0, {}, channels_};
}

void BandedPngEncoder::appendReady(std::unique_lock<std::mutex>&) {
    if (error_) std::rethrow_exception(error_);
    // Stripes may finish out of order; number 3 stays in the map until number 2 is appended.
    for (auto next = deflated_.find(appended_); next != deflated_.end();
         next = deflated_.find(appended_)) {
        adler_ = std::uint32_t(
            adler32_combine(adler_, next->second.adler, z_off_t(next->second.length)));
        appendPngChunk(file_, "IDAT", next->second.bytes);
        deflated_.erase(next);
        ++appended_;
    }
}

std::string BandedPngEncoder::finish() {
    if (rowsWritten_ != height_) throw std::logic_error("the picture's rows are not all written");
    std::unique_lock<std::mutex> lock(mutex_);
    for (appendReady(lock); appended_ < submitted_; appendReady(lock)) stripeDeflated_.wait(lock);
    std::string trailer;
    // The Adler-32 that ends the zlib stream goes in an IDAT of its own, as readers join those
    // chunks.
    appendWord(trailer, adler_);
    appendPngChunk(file_, "IDAT", trailer);
    appendPngChunk(file_, "IEND", "");
    return std::move(file_);
}

}  // namespace zelkrin::internal
