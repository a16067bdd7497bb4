#include "host/draw/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include <zlib.h>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace panelhost {
namespace {

constexpr std::size_t kWindow = 32768;  // the farthest a match may reach back
constexpr std::size_t kMinMatch = 4;    // the hashed sequence
constexpr std::size_t kMaxMatch = 258;
constexpr int kHashBits = 14;
constexpr int kSkipShift = 5;  // one more byte skipped every 32 tries that found nothing
constexpr std::size_t kBlockTokens = 1 << 16;  // tokens per block: each block has its own codes
constexpr int kLiteralCodes = 286, kDistanceCodes = 30, kLengthCodes = 19;
constexpr int kEndOfBlock = 256;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block's header gives the code lengths' own code lengths.
constexpr std::uint8_t kLengthOrder[kLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The code of each match length (3 to 258) and of each distance (1 to 32768).
struct Tables {
    std::array<std::uint8_t, kMaxMatch + 1> length_code{};
    std::array<std::uint8_t, 512> distance_code{};  // of distance - 1: below 256 itself, then (d - 1) >> 7

    Tables() {
        for (int c = 0; c < 29; ++c) {
            const int last = c + 1 < 29 ? kLengthBase[c + 1] : kMaxMatch + 1;
            for (int l = kLengthBase[c]; l < last && l <= static_cast<int>(kMaxMatch); ++l)
                length_code[l] = static_cast<std::uint8_t>(c);
        }
        length_code[kMaxMatch] = 28;
        for (int c = 0; c < 30; ++c) {
            const int first = kDistanceBase[c] - 1, last = (c + 1 < 30 ? kDistanceBase[c + 1] : 32769) - 1;
            for (int d = first; d < last; ++d) {
                if (d < 256) distance_code[d] = static_cast<std::uint8_t>(c);
                else distance_code[256 + (d >> 7)] = static_cast<std::uint8_t>(c);
            }
        }
    }

    int distance_symbol(std::uint32_t distance_minus_one) const {
        return distance_minus_one < 256 ? distance_code[distance_minus_one]
                                        : distance_code[256 + (distance_minus_one >> 7)];
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Bits written from the least significant end, as deflate packs them, into
// a buffer of the writer's own that one block's bits fit in; drained into
// the output after each block.
class BitWriter {
public:
    // The most bytes a block can take: 48 bits a token, its header, its end.
    static constexpr std::size_t kBlockBytes = kBlockTokens * 6 + 1024;

    explicit BitWriter(std::string& out) : out_(out), buffer_(new unsigned char[kBlockBytes]), at_(buffer_.get()) {}

    // Up to 32 bits; whole bytes go out at once, without a branch: 8 bytes
    // are stored and the pointer moves over the whole ones (a block's buffer
    // has room past its end for that).
    __attribute__((always_inline)) void put(std::uint32_t value, int bits) {
        acc_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += bits;
        static_assert(std::endian::native == std::endian::little, "the stored word's bytes in stream order");
        std::memcpy(at_, &acc_, 8);
        const int bytes = count_ >> 3;  // at most 4: fewer than 8 bits stay between writes
        at_ += bytes;
        acc_ = bytes > 0 ? acc_ >> (8 * bytes) : acc_;
        count_ &= 7;
    }

    // The whole bytes so far into the output.
    void drain() {
        out_.append(reinterpret_cast<const char*>(buffer_.get()), static_cast<std::size_t>(at_ - buffer_.get()));
        at_ = buffer_.get();
    }

    // Up to the next byte boundary, and drained.
    void finish() {
        if (count_ > 0) *at_++ = static_cast<unsigned char>(acc_);
        count_ = 0;
        acc_ = 0;
        drain();
    }

private:
    std::string& out_;
    std::unique_ptr<unsigned char[]> buffer_;
    unsigned char* at_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

// Code lengths of at most `limit` bits for `n` symbols of counts `freq`, at
// least two of them counted (every code is then complete). A tree too deep
// is made again from halved counts, which flattens it.
void huffman_lengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* lengths) {
    std::vector<std::uint64_t> weight(freq, freq + n);
    std::vector<int> parent(2 * static_cast<std::size_t>(n));
    for (;;) {
        using Node = std::pair<std::uint64_t, int>;  // weight, node
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (int i = 0; i < n; ++i)
            if (weight[i] > 0) queue.push({weight[i], i});
        int next = n;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = next;
            parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        // Internal nodes were made in order: each one's parent came later.
        std::vector<int> depth(static_cast<std::size_t>(next), 0);
        for (int i = next - 2; i >= n; --i) depth[i] = depth[parent[i]] + 1;
        int deepest = 0;
        for (int i = 0; i < n; ++i) {
            lengths[i] = weight[i] > 0 ? static_cast<std::uint8_t>(depth[parent[i]] + 1) : 0;
            deepest = std::max<int>(deepest, lengths[i]);
        }
        if (deepest <= limit) return;
        for (std::uint64_t& w : weight)
            if (w > 0) w = std::max<std::uint64_t>(1, w >> 1);
    }
}

// Canonical codes of those lengths, bit-reversed for the writer.
void huffman_codes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    int next[16] = {};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int len = lengths[i];
        if (len == 0) continue;
        unsigned code = static_cast<unsigned>(next[len]++), reversed = 0;
        for (int b = 0; b < len; ++b, code >>= 1) reversed = (reversed << 1) | (code & 1);
        codes[i] = static_cast<std::uint16_t>(reversed);
    }
}

// A token: a literal byte, or a match (top bit set) of length - 3 and distance - 1.
constexpr std::uint32_t kMatch = 0x80000000u;

// A block's tokens with their counts: literal and length codes, distance codes.
struct Block {
    std::vector<std::uint32_t> tokens = std::vector<std::uint32_t>(kBlockTokens);
    std::size_t count = 0;
    std::uint32_t literal_freq[kLiteralCodes] = {}, distance_freq[kDistanceCodes] = {};

    void literal(unsigned char c) {
        tokens[count++] = c;
        ++literal_freq[c];
    }
    void match(const Tables& t, std::size_t length, std::size_t distance) {
        tokens[count++] = kMatch | static_cast<std::uint32_t>((length - 3) << 15) | static_cast<std::uint32_t>(distance - 1);
        ++literal_freq[257 + t.length_code[length]];
        ++distance_freq[t.distance_symbol(static_cast<std::uint32_t>(distance - 1))];
    }
    void clear() {
        count = 0;
        std::fill(std::begin(literal_freq), std::end(literal_freq), 0);
        std::fill(std::begin(distance_freq), std::end(distance_freq), 0);
    }
};

void write_block(BitWriter& bits, Block& block, bool last) {
    const Tables& t = tables();
    std::uint32_t* literal_freq = block.literal_freq;
    std::uint32_t* distance_freq = block.distance_freq;
    literal_freq[kEndOfBlock] = 1;
    // At least two codes in each tree, so that each is a complete code.
    literal_freq[0] = std::max<std::uint32_t>(literal_freq[0], 1);
    distance_freq[0] = std::max<std::uint32_t>(distance_freq[0], 1);
    distance_freq[1] = std::max<std::uint32_t>(distance_freq[1], 1);
    std::uint8_t literal_len[kLiteralCodes], distance_len[kDistanceCodes];
    huffman_lengths(literal_freq, kLiteralCodes, 15, literal_len);
    huffman_lengths(distance_freq, kDistanceCodes, 15, distance_len);
    int literals = kLiteralCodes, distances = kDistanceCodes;
    while (literal_len[literals - 1] == 0) --literals;
    while (distance_len[distances - 1] == 0) --distances;

    // The lengths of both codes, each as itself (0 to 15), in the code of code lengths.
    std::uint8_t sequence[kLiteralCodes + kDistanceCodes];
    std::memcpy(sequence, literal_len, static_cast<std::size_t>(literals));
    std::memcpy(sequence + literals, distance_len, static_cast<std::size_t>(distances));
    const int sequence_size = literals + distances;
    std::uint32_t length_freq[kLengthCodes] = {};
    for (int i = 0; i < sequence_size; ++i) ++length_freq[sequence[i]];
    int counted = 0;
    for (const std::uint32_t f : length_freq) counted += f > 0;
    if (counted < 2) length_freq[length_freq[0] > 0 ? 1 : 0] = 1;
    std::uint8_t length_len[kLengthCodes];
    huffman_lengths(length_freq, kLengthCodes, 7, length_len);
    int header_lengths = kLengthCodes;
    while (header_lengths > 4 && length_len[kLengthOrder[header_lengths - 1]] == 0) --header_lengths;

    std::uint16_t literal_code[kLiteralCodes] = {}, distance_code[kDistanceCodes] = {}, length_code[kLengthCodes] = {};
    huffman_codes(literal_len, kLiteralCodes, literal_code);
    huffman_codes(distance_len, kDistanceCodes, distance_code);
    huffman_codes(length_len, kLengthCodes, length_code);

    bits.put(last ? 1 : 0, 1);
    bits.put(2, 2);  // Huffman codes of the block's own
    bits.put(static_cast<std::uint32_t>(literals - 257), 5);
    bits.put(static_cast<std::uint32_t>(distances - 1), 5);
    bits.put(static_cast<std::uint32_t>(header_lengths - 4), 4);
    for (int i = 0; i < header_lengths; ++i) bits.put(length_len[kLengthOrder[i]], 3);
    for (int i = 0; i < sequence_size; ++i) bits.put(length_code[sequence[i]], length_len[sequence[i]]);

    for (std::size_t k = 0; k < block.count; ++k) {
        const std::uint32_t token = block.tokens[k];
        if (!(token & kMatch)) {
            bits.put(literal_code[token], literal_len[token]);
            continue;
        }
        const std::uint32_t length = ((token >> 15) & 0x1FF) + 3, distance = token & 0x7FFF;
        const int lc = t.length_code[length];
        const int dc = t.distance_symbol(distance);
        // The length's code and extra bits, then the distance's: at most 48 bits in two writes.
        bits.put(literal_code[257 + lc] | (length - kLengthBase[lc]) << literal_len[257 + lc],
                 literal_len[257 + lc] + kLengthExtra[lc]);
        bits.put(distance_code[dc] | (distance + 1 - kDistanceBase[dc]) << distance_len[dc],
                 distance_len[dc] + kDistanceExtra[dc]);
    }
    bits.put(literal_code[kEndOfBlock], literal_len[kEndOfBlock]);
}

std::uint32_t load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// How far `a` and `b` agree, up to `limit` bytes.
std::size_t match_length(const unsigned char* a, const unsigned char* b, std::size_t limit) {
    std::size_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// zlib's Adler-32 of the stream's bytes, 16 at a time on x86-64 (SSE2, whose 16-byte
// aligned stack the 32-bit Windows ABI does not promise); zlib's own elsewhere.
std::uint32_t adler32_of(const unsigned char* data, std::size_t size) {
#if defined(__SSE2__) && defined(__x86_64__)
    constexpr std::uint32_t kBase = 65521;
    constexpr std::size_t kRun = 5552 / 16 * 16;  // bytes whose sums cannot overflow before the modulo
    std::uint64_t a = 1, b = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i high_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const std::size_t n = std::min(size, kRun) & ~std::size_t{15};
        // Over a run of blocks: a gains every byte; b gains a for each byte
        // before the run, 16 times the bytes of every earlier block of the
        // run, and each block's bytes weighted 16 down to 1.
        __m128i sums = zero, earlier = zero, weighted = zero;
        for (std::size_t k = 0; k < n; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
            earlier = _mm_add_epi64(earlier, sums);
            sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), low_weights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), high_weights));
        }
        std::uint64_t s[2], e[2];
        std::uint32_t w[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s), sums);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(e), earlier);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), weighted);
        b = (b + n * a + 16 * (e[0] + e[1]) + w[0] + w[1] + w[2] + w[3]) % kBase;
        a = (a + s[0] + s[1]) % kBase;
        data += n;
        size -= n;
    }
    for (; size > 0; --size) {
        a += *data++;
        b += a;
    }
    return static_cast<std::uint32_t>((b % kBase) << 16 | (a % kBase));
#else
    return static_cast<std::uint32_t>(adler32_z(1, data, size));
#endif
}

} // namespace

void append_fast_zlib(const unsigned char* data, std::size_t size, std::string& out) {
    out.push_back(0x78);  // deflate, a 32 KB window
    out.push_back(0x01);  // the fastest level; the header's check
    BitWriter bits(out);
    // The low 16 bits of the last position each hash was seen at (a table
    // that stays in the first-level cache); a stale or wrong one fails the
    // comparison of the bytes.
    std::vector<std::uint16_t> head(std::size_t{1} << kHashBits, 0);
    const Tables& t = tables();
    Block block;
    std::size_t i = 0;
    for (;;) {
        // Past a run of literals, positions are tried ever more sparsely (the
        // bytes between go as literals): noise costs little time.
        std::size_t misses = 0;
        while (i < size && block.count < kBlockTokens) {
            if (i + kMinMatch <= size) {
                const std::uint32_t v = load32(data + i);
                std::uint16_t& slot = head[(v * 2654435761u) >> (32 - kHashBits)];
                const std::size_t back = static_cast<std::uint16_t>(i - slot);  // how far, modulo 65536
                slot = static_cast<std::uint16_t>(i);
                if (back != 0 && back <= std::min(kWindow, i) && load32(data + i - back) == v) {
                    const std::size_t from = i - back;
                    const std::size_t length =
                        kMinMatch + match_length(data + from + kMinMatch, data + i + kMinMatch,
                                                 std::min(kMaxMatch, size - i) - kMinMatch);
                    block.match(t, length, i - from);
                    i += length;
                    misses = 0;
                    continue;
                }
            }
            for (std::size_t step = 1 + (misses++ >> kSkipShift); step > 0 && i < size && block.count < kBlockTokens;
                 --step)
                block.literal(data[i++]);
        }
        write_block(bits, block, i >= size);
        bits.drain();
        block.clear();
        if (i >= size) break;
    }
    bits.finish();
    const std::uint32_t adler = adler32_of(data, size);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(adler >> shift));
}

std::uint32_t crc32_of(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

} // namespace panelhost
