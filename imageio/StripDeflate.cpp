#include "imageio/StripDeflate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

namespace
{
// Symbols of a block before its codes are made: as zlib's fastest levels buffer them, so that a
// block's code follows its part of the strip.
constexpr std::size_t kBlockSymbols = 16384;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kEndOfBlock = 256;
constexpr int kLengthSymbols = 286; // literals, end of block, 29 length codes
constexpr int kFixedSymbols = 288;  // the fixed code's, two of them never used
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;

// The length codes of the format: the shortest length of each and its extra bits.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which a dynamic block's header gives the code-length code's lengths.
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// Each match length's length code (0 .. 28, the symbol less 257).
struct LengthCodes
{
    unsigned char code[kMaxMatch + 1];
    LengthCodes()
    {
        for (int c = 0; c < 29; ++c)
        {
            const int end = c + 1 < 29 ? kLengthBase[c + 1] : kMaxMatch + 1;
            for (int length = kLengthBase[c]; length < end; ++length)
                code[length] = static_cast<unsigned char>(c);
        }
        code[kMaxMatch] = 28; // 258 has a code of its own, not 227 + 31 of code 27
    }
};

const LengthCodes& Lengths()
{
    static const LengthCodes codes;
    return codes;
}

// A word in the order of a little-endian machine's memory, or from it.
std::uint64_t LittleEndian(std::uint64_t word)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(word);
#else
    return word;
#endif
}

// Writes bits from the lowest up, as deflate packs them. It keeps fewer than 8 bits between
// calls and writes 8 bytes at a time without a branch, so the output needs 8 bytes of room past
// its end.
class BitWriter
{
public:
    explicit BitWriter(unsigned char* out) : m_out(out) {}

    // At most 56 bits added between two flushes.
    void Add(std::uint64_t bits, int count)
    {
        m_pending |= bits << m_count;
        m_count += count;
    }

    void Flush()
    {
        const std::uint64_t bytes = LittleEndian(m_pending);
        std::memcpy(m_out, &bytes, sizeof bytes);
        m_out += m_count >> 3;
        m_pending >>= m_count & ~7;
        m_count &= 7;
    }

    void Put(std::uint32_t bits, int count)
    {
        Add(bits, count);
        Flush();
    }

    // Writes out the pending bits, padded with zeros to a whole byte.
    void AlignToByte()
    {
        if (m_count > 0)
            *m_out++ = static_cast<unsigned char>(m_pending);
        m_pending = 0;
        m_count = 0;
    }

    void PutAlignedBytes(const unsigned char* bytes, std::size_t count)
    {
        std::memcpy(m_out, bytes, count);
        m_out += count;
    }

    unsigned char* End() const { return m_out; }

private:
    unsigned char* m_out;
    std::uint64_t m_pending = 0;
    int m_count = 0;
};

std::uint32_t Reversed(std::uint32_t code, int bits)
{
    std::uint32_t reversed = 0;
    for (int i = 0; i < bits; ++i, code >>= 1)
        reversed = (reversed << 1) | (code & 1);
    return reversed;
}

// Code lengths of at most maxBits for the frequencies: Huffman's, with the longest codes
// shortened to maxBits and the others lengthened as little as keeps the code complete. At least
// two symbols get a code, so that every reader takes the code as complete.
void MakeCodeLengths(const std::uint32_t* freq, int symbols, int maxBits, unsigned char* lengths)
{
    std::fill(lengths, lengths + symbols, 0);
    std::vector<int> used;
    for (int s = 0; s < symbols; ++s)
        if (freq[s] != 0)
            used.push_back(s);
    for (int s = 0; used.size() < 2; ++s)
        if (freq[s] == 0)
            used.push_back(s);
    const int n = static_cast<int>(used.size());

    // Huffman's tree: leaves 0 .. n - 1, inner nodes after them; each node's parent.
    std::vector<int> parent(static_cast<std::size_t>(2 * n - 1), -1);
    using Node = std::pair<std::uint64_t, int>; // weight, node
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    for (int i = 0; i < n; ++i)
        queue.push({freq[used[static_cast<std::size_t>(i)]], i});
    for (int next = n; queue.size() > 1; ++next)
    {
        const Node a = queue.top();
        queue.pop();
        const Node b = queue.top();
        queue.pop();
        parent[static_cast<std::size_t>(a.second)] = next;
        parent[static_cast<std::size_t>(b.second)] = next;
        queue.push({a.first + b.first, next});
    }
    int count[64] = {};
    std::vector<int> depth(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        int d = 0;
        for (int node = i; parent[static_cast<std::size_t>(node)] >= 0;
             node = parent[static_cast<std::size_t>(node)])
            ++d;
        depth[static_cast<std::size_t>(i)] = d;
        ++count[std::min(d, maxBits)];
    }
    // Codes cut to maxBits overfill the code space; each round frees one slot at maxBits by
    // moving a shorter code down a level beside a code from maxBits.
    std::uint64_t space = 0;
    for (int bits = 1; bits <= maxBits; ++bits)
        space += static_cast<std::uint64_t>(count[bits]) << (maxBits - bits);
    while (space > (std::uint64_t(1) << maxBits))
    {
        --count[maxBits];
        for (int bits = maxBits - 1; bits > 0; --bits)
            if (count[bits] != 0)
            {
                --count[bits];
                count[bits + 1] += 2;
                break;
            }
        --space;
    }
    // The shortest codes to the most frequent symbols.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(
        order.begin(), order.end(),
        [&](int a, int b)
        { return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)]; });
    int bits = 1;
    for (int i : order)
    {
        while (count[bits] == 0)
            ++bits;
        --count[bits];
        lengths[used[static_cast<std::size_t>(i)]] = static_cast<unsigned char>(bits);
    }
}

// The canonical codes of the lengths, bit-reversed for BitWriter.
void MakeCodes(const unsigned char* lengths, int symbols, std::uint32_t* codes)
{
    int count[kMaxCodeBits + 1] = {};
    for (int s = 0; s < symbols; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    std::uint32_t next[kMaxCodeBits + 2] = {};
    std::uint32_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits)
    {
        code = (code + static_cast<std::uint32_t>(count[bits - 1])) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < symbols; ++s)
        codes[s] = lengths[s] ? Reversed(next[lengths[s]]++, lengths[s]) : 0;
}

// One token of a dynamic header's code lengths: a code-length symbol and its extra bits.
struct LengthToken
{
    unsigned char symbol;
    unsigned char extra;
};

// The code lengths in run-length form: 16 repeats the previous length 3 to 6 times, 17 and 18
// give 3 to 10 and 11 to 138 zeros.
void RunLengths(const unsigned char* lengths, int count, std::vector<LengthToken>* tokens)
{
    for (int i = 0; i < count;)
    {
        const unsigned char length = lengths[i];
        int run = 1;
        while (i + run < count && lengths[i + run] == length)
            ++run;
        i += run;
        if (length == 0)
        {
            for (; run >= 11; run -= std::min(run, 138))
                tokens->push_back({18, static_cast<unsigned char>(std::min(run, 138) - 11)});
            if (run >= 3)
            {
                tokens->push_back({17, static_cast<unsigned char>(run - 3)});
                run = 0;
            }
            for (; run > 0; --run)
                tokens->push_back({0, 0});
            continue;
        }
        tokens->push_back({length, 0});
        for (--run; run >= 3; run -= std::min(run, 6))
            tokens->push_back({16, static_cast<unsigned char>(std::min(run, 6) - 3)});
        for (; run > 0; --run)
            tokens->push_back({length, 0});
    }
}

int CodeLengthExtraBits(int symbol)
{
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

// Symbols of one block: a literal byte below 256, a match of length L as 256 + L - 3; with the
// counts its code is made from.
struct Block
{
    std::uint16_t symbols[kBlockSymbols];
    std::size_t count = 0;
    std::size_t firstByte = 0;
    std::size_t endByte = 0;
    std::uint32_t freq[kLengthSymbols];
    // Literals counted in four tables, summed into freq at the end: neighbouring bytes of a
    // filtered row are often the same, and one table would make each count wait on the last.
    std::uint32_t literalFreq[4][256];
    std::uint64_t extraBits = 0;
    std::uint64_t matches = 0;
};

// A word with a 0x80 in its lowest zero byte, and in none if it has none.
std::uint64_t ZeroBytes(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    return (word - kOnes) & ~word & (kOnes << 7);
}

// Eight bytes as a word with the first in its lowest byte, which is what the bit tricks count
// on.
std::uint64_t Load64(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return LittleEndian(word);
}

// How many of data[i .. i + limit) equal byte.
std::size_t RepeatsOf(unsigned char byte, const unsigned char* data, std::size_t i,
                      std::size_t limit)
{
    const std::uint64_t pattern = 0x0101010101010101u * byte;
    std::size_t run = 0;
    for (; run + 8 <= limit; run += 8)
        if (const std::uint64_t differ = Load64(data + i + run) ^ pattern)
            return run + static_cast<std::size_t>(__builtin_ctzll(differ) / 8);
    while (run < limit && data[i + run] == byte)
        ++run;
    return run;
}

// The block's symbols from data[from ..), at most kBlockSymbols; returns where it ended.
std::size_t ParseBlock(const unsigned char* data, std::size_t size, std::size_t from, Block* block)
{
    block->count = 0;
    block->firstByte = from;
    block->extraBits = 0;
    block->matches = 0;
    std::fill(std::begin(block->freq), std::end(block->freq), 0);
    std::memset(block->literalFreq, 0, sizeof block->literalFreq);
    const LengthCodes& lengthCodes = Lengths();
    std::size_t i = from;
    while (i < size && block->count < kBlockSymbols)
    {
        // Bytes that differ from the byte before them are literals, found eight at a time.
        if (i > 0 && i + 8 <= size && block->count + 8 <= kBlockSymbols)
        {
            const std::uint64_t same = ZeroBytes(Load64(data + i) ^ Load64(data + i - 1));
            const std::size_t literals =
                same ? static_cast<std::size_t>(__builtin_ctzll(same) / 8) : 8;
            for (std::size_t k = 0; k < literals; ++k)
            {
                block->symbols[block->count + k] = data[i + k];
                ++block->literalFreq[k & 3][data[i + k]];
            }
            block->count += literals;
            i += literals;
            if (literals == 8)
                continue;
        }
        // A run of the byte before, which the strip itself holds: a match at distance 1.
        if (i > 0 && data[i] == data[i - 1])
        {
            const std::size_t run = RepeatsOf(
                data[i - 1], data, i, std::min(size - i, static_cast<std::size_t>(kMaxMatch)));
            if (run >= static_cast<std::size_t>(kMinMatch))
            {
                const int c = lengthCodes.code[run];
                block->symbols[block->count++] = static_cast<std::uint16_t>(256 + run - kMinMatch);
                ++block->freq[257 + c];
                block->extraBits += static_cast<std::uint64_t>(kLengthExtra[c]);
                ++block->matches;
                i += run;
                continue;
            }
        }
        ++block->freq[data[i]];
        block->symbols[block->count++] = data[i++];
    }
    for (int b = 0; b < 256; ++b)
        block->freq[b] += block->literalFreq[0][b] + block->literalFreq[1][b] +
                          block->literalFreq[2][b] + block->literalFreq[3][b];
    block->endByte = i;
    return i;
}

// The bits each symbol of a block takes in its code: the symbol's code with its extra bits (and
// a match's distance code) joined into one string.
struct SymbolBits
{
    std::uint32_t bits[512];
    unsigned char count[512];
    std::uint32_t endBits;
    int endCount;
};

// Codes for the block from the lengths of its litSymbols literal and length codes, and the
// distance code for distance 1, distanceBits long.
void MakeSymbolBits(const unsigned char* litLengths, int litSymbols, std::uint32_t distanceCode,
                    int distanceBits, SymbolBits* out)
{
    std::uint32_t codes[kFixedSymbols];
    MakeCodes(litLengths, litSymbols, codes);
    for (int s = 0; s < 256; ++s)
    {
        out->bits[s] = codes[s];
        out->count[s] = litLengths[s];
    }
    const LengthCodes& lengths = Lengths();
    for (int length = kMinMatch; length <= kMaxMatch; ++length)
    {
        const int c = lengths.code[length];
        const int symbol = 257 + c;
        const int extraBits = kLengthExtra[c];
        std::uint32_t bits = codes[symbol];
        int count = litLengths[symbol];
        bits |= static_cast<std::uint32_t>(length - kLengthBase[c]) << count;
        count += extraBits;
        bits |= distanceCode << count;
        count += distanceBits;
        out->bits[256 + length - kMinMatch] = bits;
        out->count[256 + length - kMinMatch] = static_cast<unsigned char>(count);
    }
    out->endBits = codes[kEndOfBlock];
    out->endCount = litLengths[kEndOfBlock];
}

void PutSymbols(const Block& block, const SymbolBits& code, BitWriter* out)
{
    // A symbol takes at most 15 + 5 + 5 bits: two of them between flushes.
    std::size_t i = 0;
    for (; i + 2 <= block.count; i += 2)
    {
        const std::uint16_t a = block.symbols[i];
        const std::uint16_t b = block.symbols[i + 1];
        out->Add(code.bits[a], code.count[a]);
        out->Add(code.bits[b], code.count[b]);
        out->Flush();
    }
    if (i < block.count)
        out->Put(code.bits[block.symbols[i]], code.count[block.symbols[i]]);
    out->Put(code.endBits, code.endCount);
}

// The fixed code's lengths: literals 0-143 8 bits, 144-255 9, 256-279 7, 280-287 8 (all of them
// count for the canonical codes).
unsigned char FixedLength(int symbol)
{
    return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}

void PutStored(const unsigned char* data, std::size_t size, bool final, BitWriter* out)
{
    // Stored blocks hold at most 65535 bytes; an empty one still makes a block.
    std::size_t at = 0;
    do
    {
        const std::size_t part = std::min<std::size_t>(size - at, 65535);
        const bool lastPart = at + part == size;
        out->Put(final && lastPart ? 1 : 0, 3);
        out->AlignToByte();
        const unsigned char head[4] = {
            static_cast<unsigned char>(part), static_cast<unsigned char>(part >> 8),
            static_cast<unsigned char>(~part), static_cast<unsigned char>(~part >> 8)};
        out->PutAlignedBytes(head, 4);
        out->PutAlignedBytes(data + at, part);
        at += part;
    } while (at < size);
}

// Writes the block in whichever of the three forms is the shortest.
void PutBlock(const unsigned char* data, const Block& block, bool final, BitWriter* out)
{
    std::uint32_t freq[kLengthSymbols];
    std::copy(std::begin(block.freq), std::end(block.freq), freq);
    freq[kEndOfBlock] = 1;
    const std::uint64_t extraBits = block.extraBits;
    const std::uint64_t matches = block.matches;

    unsigned char litLengths[kLengthSymbols];
    MakeCodeLengths(freq, kLengthSymbols, kMaxCodeBits, litLengths);
    int litCount = kLengthSymbols;
    while (litCount > 257 && litLengths[litCount - 1] == 0)
        --litCount;
    // Distance codes 0 and 1 of one bit each: a complete code, though only code 0 (distance 1)
    // is used.
    const unsigned char distLengths[2] = {1, 1};
    unsigned char allLengths[kLengthSymbols + 2];
    std::memcpy(allLengths, litLengths, static_cast<std::size_t>(litCount));
    std::memcpy(allLengths + litCount, distLengths, 2);
    std::vector<LengthToken> tokens;
    RunLengths(allLengths, litCount + 2, &tokens);
    std::uint32_t lengthFreq[19] = {};
    for (const LengthToken& t : tokens)
        ++lengthFreq[t.symbol];
    unsigned char lengthLengths[19];
    MakeCodeLengths(lengthFreq, 19, kMaxCodeLengthBits, lengthLengths);
    int lengthCount = 19;
    while (lengthCount > 4 && lengthLengths[kCodeLengthOrder[lengthCount - 1]] == 0)
        --lengthCount;

    std::uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(lengthCount);
    for (const LengthToken& t : tokens)
        dynamicBits +=
            lengthLengths[t.symbol] + static_cast<unsigned>(CodeLengthExtraBits(t.symbol));
    std::uint64_t fixedBits = 3 + extraBits + 5 * matches;
    dynamicBits += extraBits + matches;
    for (int s = 0; s < kLengthSymbols; ++s)
    {
        dynamicBits += static_cast<std::uint64_t>(freq[s]) * litLengths[s];
        fixedBits += static_cast<std::uint64_t>(freq[s]) * FixedLength(s);
    }
    const std::size_t raw = block.endByte - block.firstByte;
    const std::uint64_t storedBits = 3 + 7 + (32 + 8 * 65535) * (raw / 65535) +
                                     (raw % 65535 != 0 || raw == 0 ? 32 + 8 * (raw % 65535) : 0);

    SymbolBits code;
    if (storedBits < dynamicBits && storedBits < fixedBits)
    {
        PutStored(data + block.firstByte, raw, final, out);
        return;
    }
    if (fixedBits <= dynamicBits)
    {
        out->Put(final ? 1 : 0, 1);
        out->Put(1, 2);
        unsigned char fixed[kFixedSymbols];
        for (int s = 0; s < kFixedSymbols; ++s)
            fixed[s] = FixedLength(s);
        MakeSymbolBits(fixed, kFixedSymbols, 0, 5, &code);
        PutSymbols(block, code, out);
        return;
    }
    out->Put(final ? 1 : 0, 1);
    out->Put(2, 2);
    out->Put(static_cast<std::uint32_t>(litCount - 257), 5);
    out->Put(2 - 1, 5);
    out->Put(static_cast<std::uint32_t>(lengthCount - 4), 4);
    for (int i = 0; i < lengthCount; ++i)
        out->Put(lengthLengths[kCodeLengthOrder[i]], 3);
    std::uint32_t tokenCodes[19];
    MakeCodes(lengthLengths, 19, tokenCodes);
    for (const LengthToken& t : tokens)
    {
        out->Put(tokenCodes[t.symbol], lengthLengths[t.symbol]);
        if (const int extra = CodeLengthExtraBits(t.symbol))
            out->Put(t.extra, extra);
    }
    MakeSymbolBits(litLengths, kLengthSymbols, 0, 1, &code);
    PutSymbols(block, code, out);
}
} // namespace

std::size_t DeflateStripBound(std::size_t size)
{
    // Each block is at worst stored: 5 bytes a 65535 and one of alignment, blocks of at least
    // kBlockSymbols bytes but the last; and the closing empty block.
    return size + size / 2048 + 64;
}

std::size_t DeflateStrip(const unsigned char* data, std::size_t size, bool last, unsigned char* out)
{
    BitWriter writer(out);
    const std::unique_ptr<Block> block(new Block);
    std::size_t at = 0;
    do
    {
        at = ParseBlock(data, size, at, block.get());
        PutBlock(data, *block, last && at == size, &writer);
    } while (at < size);
    if (!last)
    {
        // An empty stored block: the strip ends on a byte boundary, the stream still open.
        writer.Put(0, 3);
        writer.AlignToByte();
        const unsigned char empty[4] = {0, 0, 0xff, 0xff};
        writer.PutAlignedBytes(empty, 4);
    }
    writer.AlignToByte();
    return static_cast<std::size_t>(writer.End() - out);
}
