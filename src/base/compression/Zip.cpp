/*
 * Drives zlib in both directions through one `Pump`, which feeds input, grows the output and
 * accepts only a stream that reached its end. `Uncompress` makes one run over all its input,
 * `Compress` one run per chunk and a last one to finish. The pump's stream must be initialised
 * before `run`. A zlib error or a failed growth comes out as an empty array.
 */
#include "base/compression/Zip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>

namespace orvex::base::compression {
namespace {

using container::ByteArray;

constexpr std::uint32_t kShortestCompressedBody = 30;
constexpr std::uint32_t kChunkSize = 16 * 1024;
constexpr std::uint64_t kDeflationLimit = std::numeric_limits<std::uint32_t>::max();
/// Added to the window's size, it makes the inflater take both zlib and gzip headers.
constexpr int kDetectHeader = 32;

/// What output to expect of each input byte.
constexpr double kInflationGuess = 3.0;
constexpr double kDeflationGuess = 1.02;

/// gzip, then zlib at its fastest, default and best levels.
constexpr std::array<std::array<std::uint8_t, 2>, 4> kSignatures{
    {{0x1F, 0x8B}, {0x78, 0x01}, {0x78, 0x9C}, {0x78, 0xDA}}};

/// A zlib stream of either direction, and the array in which its output collects.
class Pump {
public:
    using Step = int (*)(z_stream*, int flush);
    using End = int (*)(z_stream*);

    // The guess only sets the first allocation. Under the default limit, 10,000 bytes to inflate
    // ask for 30,000, while 1,000 would ask for 3,000 and get a chunk's 16,384.
    Pump(Step step, End end, double expectedSize, std::uint64_t limit)
        : _step(step),
          _end(end),
          _limit(limit),
          _firstCapacity(std::clamp<std::uint64_t>(static_cast<std::uint64_t>(expectedSize),
                                                   kChunkSize, limit)) {}
    // Runs after a failed initialisation too: the stream starts zeroed, and zlib's end functions
    // then return an error without freeing anything.
    ~Pump() { _end(&_stream); }

    z_stream* stream() { return &_stream; }

    /// Works on `count` bytes at the source's cursor until it needs more, and returns zlib's
    /// status.
    int run(ByteArray& source, std::uint32_t count, int flush) {
        _stream.next_in = source.getConstBuffer();
        _stream.avail_in = count;
        int status = Z_OK;
        // A full output may leave more waiting inside zlib, even with all input used, so it goes
        // on until a step leaves space. `Z_BUF_ERROR` only means that a step could not progress
        // and is no failure by itself.
        do {
            status = _makeRoom() ? _stepOnce(flush) : Z_MEM_ERROR;
        } while ((status == Z_OK || status == Z_BUF_ERROR) && _stream.avail_out == 0);
        // Bytes behind the end of the stream stay unread in the source.
        if (const std::uint32_t used = count - _stream.avail_in; used > 0) {
            source.setPosition(source.getPosition() + used);
        }
        return status;
    }

    /// Only a stream that has reached its end has a result.
    std::shared_ptr<ByteArray> result(int status) const {
        return status == Z_STREAM_END ? _output : std::make_shared<ByteArray>();
    }

    /// Whether the output filled all that it may take before the stream ended.
    bool isFull() const { return _output->getLength() >= _limit; }

private:
    /// Doubles a full output, up to the limit.
    bool _makeRoom() {
        const std::uint32_t length = _output->getLength();
        if (length >= _limit) {
            return false;
        }
        if (length < _output->getCapacity()) {
            return true;
        }
        // An output of 16,384 bytes grows by as much again; one of 50,000,000 under the default
        // limit of 67,108,864 grows by only 17,108,864.
        const std::uint64_t extra = std::min(length > 0 ? length : _firstCapacity, _limit - length);
        try {
            _output->invalidateBufferSize(static_cast<std::uint32_t>(extra),
                                          static_cast<std::uint32_t>(_limit));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    int _stepOnce(int flush) {
        // Fetched anew for each step, since growing may have moved the array.
        _stream.next_out = _output->getBuffer();
        _stream.avail_out = _output->getCapacity() - _output->getLength();
        const int status = _step(&_stream, flush);
        _output->setLength(_output->getCapacity() - _stream.avail_out);
        // The next step writes at the cursor, so it must stand behind the output so far.
        _output->setPosition(_output->getLength());
        return status;
    }

    z_stream _stream{};
    Step _step;
    End _end;
    std::uint64_t _limit;
    std::uint64_t _firstCapacity;
    std::shared_ptr<ByteArray> _output = std::make_shared<ByteArray>();
};

}  // namespace

bool Zip::CheckHeader(const ByteArray* source) {
    if (source->getLength() < kShortestCompressedBody) {
        return false;
    }
    const std::array start{source->getBegin()[0], source->getBegin()[1]};
    return std::ranges::find(kSignatures, start) != kSignatures.end();
}

std::shared_ptr<ByteArray> Zip::Uncompress(ByteArray* source, std::uint32_t limit,
                                           bool* isPastLimit) {
    Pump pump(inflate, inflateEnd, kInflationGuess * source->getAvailLength(),
              std::min(limit, kInflationLimit));
    int status = inflateInit2(pump.stream(), MAX_WBITS + kDetectHeader);
    if (status == Z_OK) {
        // Input that ends early leaves `Z_OK` or `Z_BUF_ERROR`, so a truncated stream gives
        // nothing, however much was inflated.
        status = pump.run(*source, source->getAvailLength(), Z_SYNC_FLUSH);
    }
    if (isPastLimit) {
        *isPastLimit = status != Z_STREAM_END && pump.isFull();
    }
    return pump.result(status);
}

std::shared_ptr<ByteArray> Zip::Compress(ByteArray* source, int level) {
    Pump pump(deflate, deflateEnd, kDeflationGuess * source->getAvailLength(), kDeflationLimit);
    int status = deflateInit(pump.stream(), level);
    while (status == Z_OK || status == Z_BUF_ERROR) {
        const std::uint32_t count = std::min(source->getAvailLength(), kChunkSize);
        // 40,000 bytes run as 16,384, 16,384 and 7,232, then finish here. An empty source comes
        // here at once and still gives a valid stream.
        if (count == 0) {
            return pump.result(pump.run(*source, 0, Z_FINISH));
        }
        status = pump.run(*source, count, Z_SYNC_FLUSH);
    }
    return pump.result(status);
}

std::shared_ptr<ByteArray> Zip::CheckAndUncompress(const std::shared_ptr<ByteArray>& source,
                                                   std::uint32_t limit, bool* isPastLimit) {
    // Set first, for the return that never reaches `Uncompress`.
    if (isPastLimit) {
        *isPastLimit = false;
    }
    if (!source || !CheckHeader(source.get())) {
        return source;
    }
    // The header was checked at the start of the array, so inflating must begin there, wherever
    // the cursor stood.
    source->setPosition(0);
    auto inflated = Uncompress(source.get(), limit, isPastLimit);
    inflated->setPosition(0);
    return inflated;
}

}  // namespace orvex::base::compression
