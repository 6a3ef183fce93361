#include "SpeechModelReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace tovrika::speech {

namespace {

constexpr uint32_t runtimeMagic = 0x67676d6c;
constexpr int32_t runtimeF16 = 1;
// Nothing in a real model comes near these; they keep a corrupt header from asking for absurd
// allocations.
constexpr uint32_t maxVariables = 100000;
constexpr uint32_t maxRank = 8;
// A vocabulary is read whole; some 52000 tokens take a few megabytes.
constexpr uint64_t maxVocabularyBytes = 32u << 20;

// What the speech runtime is built around. It cuts audio into 30 s windows of 1500 frames after
// the first convolution and answers with at most 448 tokens; its mel filters come in 80 or 128
// bands. It numbers its special tokens from fixed places after the text tokens, one per language it
// knows, which leaves room for 51864 to 51866 tokens. The encoder holds 1500 x 1500 scores per
// head whatever the file's size, so the head count has a ceiling above the published models' 20.
// A model outside these sizes drives the runtime past the end of its buffers and tables.
constexpr int32_t runtimeAudioCtx = 1500, runtimeTextCtx = 448;
constexpr int32_t minVocab = 51864, maxVocab = 51866;
constexpr int32_t maxHeads = 32;
constexpr int maxMels = 128;
constexpr int32_t maxState = 1 << 16;

uint16_t halfFromFloat(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    const uint32_t sign = (x >> 16) & 0x8000;
    int32_t exponent = int32_t((x >> 23) & 0xff) - 127 + 15;
    uint32_t mantissa = x & 0x7fffff;
    if (((x >> 23) & 0xff) == 0xff) return uint16_t(sign | 0x7c00 | (mantissa ? 0x200 : 0));
    if (exponent >= 31) return uint16_t(sign | 0x7c00);
    if (exponent <= 0) {
        if (exponent < -10) return uint16_t(sign);
        mantissa |= 0x800000;
        const uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1))) ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(exponent) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1fff;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half; // may carry into the exponent
    return uint16_t(sign | half);
}

float floatFromHalf(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff, x;
    if (exponent == 0) {
        if (mantissa == 0) {
            x = sign;
        } else {
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            x = sign | (exponent << 23) | ((mantissa & 0x3ff) << 13);
        }
    } else if (exponent == 31) {
        x = sign | 0x7f800000 | (mantissa << 13);
    } else {
        x = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
    }
    float f;
    std::memcpy(&f, &x, 4);
    return f;
}

size_t elementSize(ElementType t) {
    switch (t) {
    case ElementType::float32:
    case ElementType::int32:
        return 4;
    case ElementType::int8:
        return 1;
    case ElementType::int16:
    case ElementType::float16:
    case ElementType::bfloat16:
        return 2;
    }
    return 0;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// Reads a JSON list of strings, as the vocabulary file holds it, one piece at a time.
class StringListReader {
public:
    explicit StringListReader(const std::string& text) : s_(text) {}

    bool list(std::vector<std::string>& out) {
        skipSpace();
        if (i_ >= s_.size() || s_[i_++] != '[') return false;
        skipSpace();
        if (i_ < s_.size() && s_[i_] == ']') return true;
        for (;;) {
            skipSpace();
            std::string token;
            if (!string(token)) return false;
            out.push_back(std::move(token));
            skipSpace();
            if (i_ >= s_.size()) return false;
            if (s_[i_] != ',') return s_[i_] == ']';
            ++i_;
        }
    }

private:
    void skipSpace() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }

    // A quoted string with its escapes.
    bool string(std::string& token) {
        if (i_ >= s_.size() || s_[i_++] != '"') return false;
        for (;;) {
            if (i_ >= s_.size()) return false;
            const char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                token += c;
            } else if (!escape(token)) {
                return false;
            }
        }
    }

    // What follows a backslash.
    bool escape(std::string& token) {
        if (i_ >= s_.size()) return false;
        const char e = s_[i_++];
        switch (e) {
        case 'n':
            token += '\n';
            return true;
        case 't':
            token += '\t';
            return true;
        case 'r':
            token += '\r';
            return true;
        case 'b':
            token += '\b';
            return true;
        case 'f':
            token += '\f';
            return true;
        case 'u':
            return codePoint(token);
        default:
            token += e;
            return true;
        }
    }

    // "\uXXXX", a surrogate pair joined.
    bool codePoint(std::string& token) {
        uint32_t cp;
        if (!hex4(cp)) return false;
        if (cp >= 0xd800 && cp < 0xdc00 && i_ + 6 <= s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            i_ += 2;
            uint32_t low;
            if (!hex4(low)) return false;
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
        }
        appendUtf8(token, cp);
        return true;
    }

    bool hex4(uint32_t& v) {
        if (i_ + 4 > s_.size()) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= uint32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    const std::string& s_;
    size_t i_ = 0;
};

bool parseStringList(const std::string& s, std::vector<std::string>& out) {
    return StringListReader(s).list(out);
}

double hzToMel(double f) {
    const double fSp = 200.0 / 3, minLogHz = 1000.0, minLogMel = minLogHz / fSp,
                 logStep = std::log(6.4) / 27.0;
    return f >= minLogHz ? minLogMel + std::log(f / minLogHz) / logStep : f / fSp;
}

double melToHz(double m) {
    const double fSp = 200.0 / 3, minLogHz = 1000.0, minLogMel = minLogHz / fSp,
                 logStep = std::log(6.4) / 27.0;
    return m >= minLogMel ? minLogHz * std::exp(logStep * (m - minLogMel)) : fSp * m;
}

bool isSpecial(const std::string& token) {
    return token.size() >= 4 && token.compare(0, 2, "<|") == 0 &&
           token.compare(token.size() - 2, 2, "|>") == 0;
}

template <typename T> void put(std::vector<uint8_t>& out, T value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

} // namespace

uint64_t ModelVariable::elements() const {
    uint64_t n = 1;
    for (uint32_t d : shape)
        n *= d;
    return n;
}

// The little-endian fields of the header; after a failed read every further read gives zero.
class ModelFile::FieldReader {
public:
    explicit FieldReader(std::ifstream& file) : file_(file) {}
    bool ok = true;
    uint8_t u8() { return read<uint8_t>(); }
    uint16_t u16() { return read<uint16_t>(); }
    uint32_t u32() { return read<uint32_t>(); }
    // A length-prefixed string, without a trailing NUL.
    std::string str() {
        const uint16_t n = u16();
        std::string s(n, '\0');
        if (n) raw(s.data(), n);
        if (!s.empty() && s.back() == '\0') s.pop_back();
        return s;
    }

private:
    template <typename T> T read() {
        T v = 0;
        raw(&v, sizeof v);
        return v;
    }
    void raw(void* p, size_t n) {
        if (ok && !file_.read(static_cast<char*>(p), std::streamsize(n))) ok = false;
    }
    std::ifstream& file_;
};

bool ModelFile::open(const std::string& path, std::string& error) {
    file_.open(path, std::ios::binary);
    if (!file_) {
        error = "cannot open " + path;
        return false;
    }
    file_.seekg(0, std::ios::end);
    size_ = uint64_t(file_.tellg());
    file_.seekg(0);
    FieldReader in(file_);
    if (!readHeader(in, error)) return false;
    const uint32_t count = in.u32();
    if (!in.ok || count > maxVariables) {
        error = "model.bin has a damaged header";
        return false;
    }
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        ModelVariable v;
        if (!readVariable(in, v, error)) return false;
        file_.seekg(std::streamoff(v.offset + v.bytes));
        index_[v.name] = variables_.size();
        variables_.push_back(std::move(v));
    }
    readAliases(in);
    if (!in.ok) {
        error = "model.bin is truncated";
        return false;
    }
    return true;
}

bool ModelFile::readHeader(FieldReader& in, std::string& error) {
    const uint32_t version = in.u32();
    if (!in.ok) {
        error = "model.bin is empty";
        return false;
    }
    if (version != supportedVersion) {
        error = "model.bin has format version " + std::to_string(version) + ", this program reads version " +
                std::to_string(supportedVersion);
        return false;
    }
    specName_ = in.str();
    in.u32(); // the revision of that model layout
    return true;
}

bool ModelFile::readVariable(FieldReader& in, ModelVariable& v, std::string& error) {
    v.name = in.str();
    const uint8_t rank = in.u8();
    if (rank > maxRank) {
        error = "model.bin: variable " + v.name + " has a damaged shape";
        return false;
    }
    uint64_t elements = 1;
    for (uint8_t d = 0; d < rank && in.ok; ++d) {
        const uint32_t dim = in.u32();
        v.shape.push_back(dim);
        // Every variable's data lies in the file, so no dimension can exceed what the file holds
        // over the others. A zero would let the other dimensions claim any size.
        if (in.ok && (dim == 0 || dim > size_ / elements)) {
            error = "model.bin: variable " + v.name + " has a damaged shape";
            return false;
        }
        elements *= dim;
    }
    const uint8_t type = in.u8();
    if (type > uint8_t(ElementType::bfloat16)) {
        error = "model.bin: variable " + v.name + " has an unknown element type " + std::to_string(type);
        return false;
    }
    v.type = ElementType(type);
    v.bytes = in.u32();
    v.offset = uint64_t(file_.tellg());
    if (!in.ok || v.bytes != v.elements() * elementSize(v.type) || v.offset + v.bytes > size_) {
        error = "model.bin is truncated or damaged at variable " + v.name;
        return false;
    }
    return true;
}

// Other names of variables; an alias of an unknown variable is left out.
void ModelFile::readAliases(FieldReader& in) {
    const uint32_t aliases = in.ok ? in.u32() : 0;
    for (uint32_t i = 0; i < aliases && in.ok; ++i) {
        const std::string alias = in.str(), target = in.str();
        if (auto it = index_.find(target); in.ok && it != index_.end()) index_[alias] = it->second;
    }
}

const ModelVariable* ModelFile::find(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &variables_[it->second];
}

int64_t ModelFile::scalar(const std::string& name, int64_t fallback) {
    const ModelVariable* v = find(name);
    if (!v || v->elements() != 1) return fallback;
    uint8_t raw[4] = {};
    file_.clear();
    file_.seekg(std::streamoff(v->offset));
    if (!file_.read(reinterpret_cast<char*>(raw), std::streamsize(elementSize(v->type)))) return fallback;
    switch (v->type) {
    case ElementType::int8:
        return int8_t(raw[0]);
    case ElementType::int16: {
        int16_t x;
        std::memcpy(&x, raw, 2);
        return x;
    }
    case ElementType::int32: {
        int32_t x;
        std::memcpy(&x, raw, 4);
        return x;
    }
    default:
        return fallback;
    }
}

bool ModelFile::readRows(const ModelVariable& v, uint64_t first, uint64_t count, std::vector<float>& out,
                         std::string& error) {
    const uint64_t rows = v.shape.empty() ? 1 : v.shape[0];
    const uint64_t rowElements = rows ? v.elements() / rows : 0;
    if (first + count > rows) {
        error = "model.bin: variable " + v.name + " has too few rows";
        return false;
    }
    const size_t size = elementSize(v.type);
    const uint64_t n = count * rowElements;
    std::vector<uint8_t> raw(n * size);
    file_.clear();
    file_.seekg(std::streamoff(v.offset + first * rowElements * size));
    if (!file_.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()))) {
        error = "model.bin: cannot read variable " + v.name;
        return false;
    }
    out.resize(n);
    std::vector<float> scales;
    if (v.type == ElementType::int8 || v.type == ElementType::int16) {
        const ModelVariable* scale = find(v.name + "_scale");
        if (!scale) {
            error = "model.bin: quantised variable " + v.name + " has no scale";
            return false;
        }
        if (scale->elements() == 1) {
            if (!readRows(*scale, 0, 1, scales, error)) return false;
            scales.assign(count, scales[0]);
        } else if (!readRows(*scale, first, count, scales, error)) {
            return false;
        }
    }
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* p = raw.data() + i * size;
        switch (v.type) {
        case ElementType::float32:
            std::memcpy(&out[i], p, 4);
            break;
        case ElementType::float16: {
            uint16_t h;
            std::memcpy(&h, p, 2);
            out[i] = floatFromHalf(h);
            break;
        }
        case ElementType::bfloat16: {
            uint16_t h;
            std::memcpy(&h, p, 2);
            const uint32_t x = uint32_t(h) << 16;
            std::memcpy(&out[i], &x, 4);
            break;
        }
        case ElementType::int8:
            out[i] = float(int8_t(*p)) / scales[i / rowElements];
            break;
        case ElementType::int16: {
            int16_t x;
            std::memcpy(&x, p, 2);
            out[i] = float(x) / scales[i / rowElements];
            break;
        }
        case ElementType::int32: {
            int32_t x;
            std::memcpy(&x, p, 4);
            out[i] = float(x);
            break;
        }
        }
    }
    return true;
}

bool readVocabulary(const std::string& folder, std::vector<std::string>& tokens, std::string& error) {
    tokens.clear();
    const std::string json = folder + "/vocabulary.json", txt = folder + "/vocabulary.txt";
    const bool isJson = fileExists(json);
    const std::string& path = isJson ? json : txt;
    if (struct stat st{}; stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > maxVocabularyBytes) {
        error = path.substr(folder.size() + 1) + " is larger than any vocabulary";
        return false;
    }
    if (isJson) {
        std::ifstream in(json, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!parseStringList(text, tokens)) {
            error = "vocabulary.json is not a list of tokens";
            return false;
        }
        return true;
    }
    std::ifstream in(txt, std::ios::binary);
    if (!in) {
        error = "the model has no vocabulary (vocabulary.txt or vocabulary.json)";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        tokens.push_back(line);
    }
    return true;
}

std::string tokenBytes(const std::string& token) {
    // The byte-level alphabet: printable bytes stand for themselves, the others for 256 + n.
    static const std::map<uint32_t, uint8_t> byteOf = [] {
        std::map<uint32_t, uint8_t> m;
        uint32_t n = 0;
        for (uint32_t b = 0; b < 256; ++b) {
            const bool printable =
                (b >= '!' && b <= '~') || (b >= 0xa1 && b <= 0xac) || (b >= 0xae && b <= 0xff);
            m[printable ? b : 256 + n++] = uint8_t(b);
        }
        return m;
    }();
    std::string out;
    for (size_t i = 0; i < token.size();) {
        const auto c = static_cast<unsigned char>(token[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xf0)
            cp = c & 0x07, len = 4;
        else if (c >= 0xe0)
            cp = c & 0x0f, len = 3;
        else if (c >= 0xc0)
            cp = c & 0x1f, len = 2;
        if (i + len > token.size()) len = 1, cp = c;
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(token[i + k]) & 0x3f);
        if (const auto it = byteOf.find(cp); it != byteOf.end())
            out += char(it->second);
        else
            out.append(token, i, len);
        i += len;
    }
    return out;
}

std::vector<float> melFilters(int nMels) {
    constexpr int sampleRate = 16000, nFft = 400, bins = nFft / 2 + 1;
    if (nMels <= 0 || nMels > maxMels) return {};
    std::vector<double> melF(size_t(nMels) + 2);
    const double maxMel = hzToMel(sampleRate / 2.0);
    for (int i = 0; i < nMels + 2; ++i)
        melF[size_t(i)] = melToHz(maxMel * i / (nMels + 1));
    std::vector<float> out(size_t(nMels) * bins);
    for (int m = 0; m < nMels; ++m) {
        const double enorm = 2.0 / (melF[size_t(m) + 2] - melF[size_t(m)]);
        for (int k = 0; k < bins; ++k) {
            const double f = double(k) * sampleRate / nFft;
            const double lower = (f - melF[size_t(m)]) / (melF[size_t(m) + 1] - melF[size_t(m)]);
            const double upper = (melF[size_t(m) + 2] - f) / (melF[size_t(m) + 2] - melF[size_t(m) + 1]);
            out[size_t(m) * bins + size_t(k)] = float(std::max(0.0, std::min(lower, upper)) * enorm);
        }
    }
    return out;
}

bool WhisperModelStream::addTensor(const std::string& name, const std::string& source, bool half, int part,
                                   int parts, std::vector<int32_t> ne, std::string& error) {
    const ModelVariable* v = model_.find(source);
    if (!v) {
        error = "model.bin has no variable " + source;
        return false;
    }
    const uint64_t rows = v->shape.empty() ? 1 : v->shape[0];
    if (rows % uint64_t(parts) != 0) {
        error = "model.bin: variable " + source + " cannot be split in " + std::to_string(parts);
        return false;
    }
    Tensor t{name, std::move(ne), half, v, rows / uint64_t(parts) * uint64_t(part), rows / uint64_t(parts)};
    uint64_t expected = 1;
    for (int32_t d : t.ne)
        expected *= uint64_t(d);
    if (expected != t.rows * (rows ? v->elements() / rows : 0)) {
        error = "model.bin: variable " + source + " has an unexpected shape";
        return false;
    }
    // Aliases could hand one variable to every layer: the runtime would then hold many times
    // what the file does. Each row goes to one tensor.
    uint64_t& used = rowsUsed_[v];
    used += t.rows;
    if (used > rows) {
        error = "model.bin: variable " + v->name + " is used twice";
        return false;
    }
    // The scales are read with the weight; check them now, not halfway through the loading.
    if (v->type == ElementType::int8 || v->type == ElementType::int16) {
        const ModelVariable* scale = model_.find(v->name + "_scale");
        const bool isFloat =
            scale && (scale->type == ElementType::float32 || scale->type == ElementType::float16 ||
                      scale->type == ElementType::bfloat16);
        if (!isFloat || !(scale->elements() == 1 || (scale->shape[0] == rows && scale->elements() == rows))) {
            error = "model.bin: quantised variable " + v->name + " has no usable scale";
            return false;
        }
    }
    tensors_.push_back(std::move(t));
    return true;
}

bool WhisperModelStream::plan(std::string& error) {
    return readHyperParams(error) && planEncoder(error) && planDecoder(error);
}

// The sizes come from the shapes of a few variables and the layer counts from the names.
bool WhisperModelStream::readHyperParams(std::string& error) {
    auto shapeOf = [&](const std::string& name) -> std::vector<uint32_t> {
        const ModelVariable* v = model_.find(name);
        return v ? v->shape : std::vector<uint32_t>{};
    };
    const auto conv1 = shapeOf("encoder/conv1/weight");
    const auto embeddings = shapeOf("decoder/embeddings/weight");
    const auto audioPositions = shapeOf("encoder/position_encodings/encodings");
    const auto textPositions = shapeOf("decoder/position_encodings/encodings");
    if (conv1.size() != 3 || embeddings.size() != 2 || audioPositions.size() != 2 ||
        textPositions.size() != 2) {
        error = "model.bin is not a Whisper model (" + model_.specName() + ")";
        return false;
    }
    auto countLayers = [&](const std::string& prefix) {
        std::set<int> seen;
        for (const ModelVariable& v : model_.variables())
            if (v.name.compare(0, prefix.size(), prefix) == 0)
                seen.insert(std::atoi(v.name.c_str() + prefix.size()));
        return int32_t(seen.size());
    };
    WhisperHyperParams& p = params_;
    p.nVocab = int32_t(embeddings[0]);
    p.nAudioCtx = int32_t(audioPositions[0]);
    p.nAudioState = int32_t(conv1[0]);
    p.nMels = int32_t(conv1[1]);
    p.nAudioLayer = countLayers("encoder/layer_");
    p.nAudioHead = int32_t(model_.scalar("encoder/num_heads", 0));
    p.nTextCtx = int32_t(textPositions[0]);
    p.nTextState = int32_t(embeddings[1]);
    p.nTextLayer = countLayers("decoder/layer_");
    p.nTextHead = int32_t(model_.scalar("decoder/num_heads", 0));
    auto unusable = [&](const std::string& why) {
        error = "model.bin does not describe a usable Whisper model: " + why;
        return false;
    };
    // The feed-forward layers are four times the state wide, counted in 32 bits.
    if (p.nAudioLayer == 0 || p.nTextLayer == 0 || p.nAudioState != p.nTextState || p.nAudioState <= 0 ||
        p.nAudioState > maxState || conv1[2] != 3)
        return unusable("its encoder and decoder do not fit together");
    for (const int32_t heads : {p.nAudioHead, p.nTextHead})
        if (heads <= 0 || heads > maxHeads || p.nAudioState % heads != 0)
            return unusable(std::to_string(heads) + " heads for a state of " + std::to_string(p.nAudioState));
    if (p.nMels != 80 && p.nMels != 128) return unusable(std::to_string(p.nMels) + " mel bands");
    if (p.nAudioCtx != runtimeAudioCtx) return unusable("an audio context of " + std::to_string(p.nAudioCtx));
    if (p.nTextCtx != runtimeTextCtx) return unusable("a text context of " + std::to_string(p.nTextCtx));
    if (p.nVocab < minVocab || p.nVocab > maxVocab)
        return unusable("a vocabulary of " + std::to_string(p.nVocab) + " tokens");
    return true;
}

bool WhisperModelStream::addLinear(const std::string& name, const std::string& source, int32_t in,
                                   int32_t out, bool bias, int part, int parts, std::string& error) {
    return addTensor(name + ".weight", source + "/weight", true, part, parts, {in, out}, error) &&
           (!bias || addTensor(name + ".bias", source + "/bias", false, part, parts, {out}, error));
}

bool WhisperModelStream::addNorm(const std::string& name, const std::string& source, std::string& error) {
    const int32_t d = params_.nAudioState;
    return addTensor(name + ".weight", source + "/gamma", false, 0, 1, {d}, error) &&
           addTensor(name + ".bias", source + "/beta", false, 0, 1, {d}, error);
}

bool WhisperModelStream::planEncoder(std::string& error) {
    const WhisperHyperParams& p = params_;
    const int32_t d = p.nAudioState;
    if (!addTensor("encoder.positional_embedding", "encoder/position_encodings/encodings", false, 0, 1,
                   {d, p.nAudioCtx}, error) ||
        !addTensor("encoder.conv1.weight", "encoder/conv1/weight", true, 0, 1, {3, p.nMels, d}, error) ||
        !addTensor("encoder.conv1.bias", "encoder/conv1/bias", false, 0, 1, {1, d}, error) ||
        !addTensor("encoder.conv2.weight", "encoder/conv2/weight", true, 0, 1, {3, d, d}, error) ||
        !addTensor("encoder.conv2.bias", "encoder/conv2/bias", false, 0, 1, {1, d}, error) ||
        !addNorm("encoder.ln_post", "encoder/layer_norm", error))
        return false;
    for (int i = 0; i < p.nAudioLayer; ++i) {
        const std::string to = "encoder.blocks." + std::to_string(i),
                          from = "encoder/layer_" + std::to_string(i);
        // Query, key and value are one fused matrix; the key has no bias of its own.
        if (!addNorm(to + ".attn_ln", from + "/self_attention/layer_norm", error) ||
            !addLinear(to + ".attn.query", from + "/self_attention/linear_0", d, d, true, 0, 3, error) ||
            !addLinear(to + ".attn.key", from + "/self_attention/linear_0", d, d, false, 1, 3, error) ||
            !addLinear(to + ".attn.value", from + "/self_attention/linear_0", d, d, true, 2, 3, error) ||
            !addLinear(to + ".attn.out", from + "/self_attention/linear_1", d, d, true, 0, 1, error) ||
            !addNorm(to + ".mlp_ln", from + "/ffn/layer_norm", error) ||
            !addLinear(to + ".mlp.0", from + "/ffn/linear_0", d, 4 * d, true, 0, 1, error) ||
            !addLinear(to + ".mlp.2", from + "/ffn/linear_1", 4 * d, d, true, 0, 1, error))
            return false;
    }
    return true;
}

bool WhisperModelStream::planDecoder(std::string& error) {
    const WhisperHyperParams& p = params_;
    const int32_t d = p.nAudioState;
    if (!addTensor("decoder.positional_embedding", "decoder/position_encodings/encodings", false, 0, 1,
                   {d, p.nTextCtx}, error) ||
        !addTensor("decoder.token_embedding.weight", "decoder/embeddings/weight", true, 0, 1, {d, p.nVocab},
                   error) ||
        !addNorm("decoder.ln", "decoder/layer_norm", error))
        return false;
    for (int i = 0; i < p.nTextLayer; ++i) {
        const std::string to = "decoder.blocks." + std::to_string(i),
                          from = "decoder/layer_" + std::to_string(i);
        // Key and value over the audio are fused the way the self-attention's three are.
        if (!addNorm(to + ".attn_ln", from + "/self_attention/layer_norm", error) ||
            !addLinear(to + ".attn.query", from + "/self_attention/linear_0", d, d, true, 0, 3, error) ||
            !addLinear(to + ".attn.key", from + "/self_attention/linear_0", d, d, false, 1, 3, error) ||
            !addLinear(to + ".attn.value", from + "/self_attention/linear_0", d, d, true, 2, 3, error) ||
            !addLinear(to + ".attn.out", from + "/self_attention/linear_1", d, d, true, 0, 1, error) ||
            !addNorm(to + ".cross_attn_ln", from + "/attention/layer_norm", error) ||
            !addLinear(to + ".cross_attn.query", from + "/attention/linear_0", d, d, true, 0, 1, error) ||
            !addLinear(to + ".cross_attn.key", from + "/attention/linear_1", d, d, false, 0, 2, error) ||
            !addLinear(to + ".cross_attn.value", from + "/attention/linear_1", d, d, true, 1, 2, error) ||
            !addLinear(to + ".cross_attn.out", from + "/attention/linear_2", d, d, true, 0, 1, error) ||
            !addNorm(to + ".mlp_ln", from + "/ffn/layer_norm", error) ||
            !addLinear(to + ".mlp.0", from + "/ffn/linear_0", d, 4 * d, true, 0, 1, error) ||
            !addLinear(to + ".mlp.2", from + "/ffn/linear_1", 4 * d, d, true, 0, 1, error))
            return false;
    }
    return true;
}

bool WhisperModelStream::open(const std::string& folder, std::string& error) {
    *this = WhisperModelStream();
    if (!model_.open(folder + "/model.bin", error) || !plan(error)) return false;
    std::vector<std::string> tokens;
    if (!readVocabulary(folder, tokens, error)) return false;
    if (tokens.size() != size_t(params_.nVocab)) {
        error = "the vocabulary has " + std::to_string(tokens.size()) + " tokens, the model " +
                std::to_string(params_.nVocab);
        return false;
    }
    // The runtime takes the text tokens and makes the special ones (from "<|endoftext|>" on) itself.
    size_t textTokens = 0;
    while (textTokens < tokens.size() && !isSpecial(tokens[textTokens]))
        ++textTokens;
    const WhisperHyperParams& p = params_;
    std::vector<uint8_t>& h = buffer_;
    put(h, runtimeMagic);
    for (int32_t v : {p.nVocab, p.nAudioCtx, p.nAudioState, p.nAudioHead, p.nAudioLayer, p.nTextCtx,
                      p.nTextState, p.nTextHead, p.nTextLayer, p.nMels, runtimeF16})
        put(h, v);
    const std::vector<float> filters = melFilters(p.nMels);
    put(h, int32_t(p.nMels));
    put(h, int32_t(filters.size() / size_t(p.nMels)));
    for (float f : filters)
        put(h, f);
    put(h, int32_t(textTokens));
    for (size_t i = 0; i < textTokens; ++i) {
        const std::string bytes = tokenBytes(tokens[i]);
        put(h, uint32_t(bytes.size()));
        h.insert(h.end(), bytes.begin(), bytes.end());
    }
    return true;
}

bool WhisperModelStream::fill() {
    buffer_.clear();
    bufferPos_ = 0;
    if (nextTensor_ >= tensors_.size() || !error_.empty()) return false;
    const Tensor& t = tensors_[nextTensor_++];
    std::vector<float> values;
    if (!model_.readRows(*t.source, t.firstRow, t.rows, values, error_)) return false;
    put(buffer_, int32_t(t.ne.size()));
    put(buffer_, int32_t(t.name.size()));
    put(buffer_, int32_t(t.half ? 1 : 0));
    for (int32_t d : t.ne)
        put(buffer_, d);
    buffer_.insert(buffer_.end(), t.name.begin(), t.name.end());
    buffer_.reserve(buffer_.size() + values.size() * (t.half ? 2 : 4));
    for (float f : values) {
        if (t.half)
            put(buffer_, halfFromFloat(f));
        else
            put(buffer_, f);
    }
    return true;
}

size_t WhisperModelStream::read(void* out, size_t n) {
    size_t done = 0;
    auto* dst = static_cast<uint8_t*>(out);
    while (done < n) {
        if (bufferPos_ >= buffer_.size() && !fill()) break;
        const size_t take = std::min(n - done, buffer_.size() - bufferPos_);
        std::memcpy(dst + done, buffer_.data() + bufferPos_, take);
        bufferPos_ += take;
        done += take;
    }
    return done;
}

bool WhisperModelStream::atEnd() const {
    return bufferPos_ >= buffer_.size() && (nextTensor_ >= tensors_.size() || !error_.empty());
}

std::vector<std::string> WhisperModelStream::tensorNames() const {
    std::vector<std::string> names;
    for (const Tensor& t : tensors_)
        names.push_back(t.name);
    return names;
}

} // namespace tovrika::speech
