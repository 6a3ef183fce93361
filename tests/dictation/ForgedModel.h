#pragma once
// Writes speech models in the model hub's layout from a description, so that a test can forge any
// part of the header: shapes, element types, declared byte counts, variable counts and aliases.
// whisper() describes a well-formed model of the given geometry with zero weights.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovrika::test::forged {

enum Type : uint8_t { f32 = 0, i8 = 1, i16 = 2, i32 = 3, f16 = 4 };

struct Variable {
    std::string name;
    std::vector<uint32_t> shape;
    uint8_t type = f16;
    std::optional<uint32_t> bytes = std::nullopt;  // the declared byte count; by default what the shape takes
    std::optional<QByteArray> data = std::nullopt; // by default zeros, as many as declared (none past 64 MB)
};

struct Model {
    uint32_t version = 6;
    std::optional<uint32_t> count; // the declared number of variables; by default the real one
    std::vector<Variable> variables;
    std::vector<std::pair<std::string, std::string>> aliases;

    Variable* find(const std::string& name) {
        for (Variable& v : variables)
            if (v.name == name) return &v;
        return nullptr;
    }
    void remove(const std::string& name) {
        std::erase_if(variables, [&](const Variable& v) { return v.name == name; });
    }

    QByteArray bytes() const {
        QByteArray out;
        auto u8 = [&](uint8_t v) { out.append(char(v)); };
        auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
        auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        auto str = [&](const std::string& s) {
            u16(uint16_t(s.size() + 1));
            out.append(s.data(), qsizetype(s.size()));
            u8(0);
        };
        u32(version);
        str("WhisperSpec");
        u32(3);
        u32(count.value_or(uint32_t(variables.size())));
        for (const Variable& v : variables) {
            str(v.name);
            u8(uint8_t(v.shape.size()));
            uint64_t elements = 1;
            for (uint32_t d : v.shape) {
                u32(d);
                elements *= d;
            }
            u8(v.type);
            const uint64_t size = v.type == f32 || v.type == i32 ? 4 : v.type == i8 ? 1 : 2;
            const uint32_t declared = v.bytes.value_or(uint32_t(elements * size));
            u32(declared);
            if (v.data)
                out.append(*v.data);
            else if (declared <= (64u << 20))
                out.append(QByteArray(qsizetype(declared), '\0'));
        }
        u32(uint32_t(aliases.size()));
        for (const auto& [alias, target] : aliases) {
            str(alias);
            str(target);
        }
        return out;
    }
};

struct Geometry {
    uint32_t state = 8, heads = 2, layers = 1, mels = 80, vocab = 51865, audioCtx = 1500, textCtx = 448;
};

inline QByteArray int16Value(int16_t v) {
    return QByteArray(reinterpret_cast<const char*>(&v), 2);
}

// Every variable the reader maps onto the runtime's tensors, for a model of this geometry.
inline Model whisper(const Geometry& g) {
    Model m;
    const uint32_t d = g.state;
    auto add = [&](const std::string& name, std::vector<uint32_t> shape, uint8_t type = f16) {
        m.variables.push_back({name, std::move(shape), type});
    };
    auto norm = [&](const std::string& name) {
        add(name + "/gamma", {d}, f32);
        add(name + "/beta", {d}, f32);
    };
    auto linear = [&](const std::string& name, uint32_t rows, uint32_t cols) {
        add(name + "/weight", {rows, cols});
        add(name + "/bias", {rows}, f32);
    };
    m.variables.push_back({"encoder/num_heads", {}, i16, std::nullopt, int16Value(int16_t(g.heads))});
    add("encoder/conv1/weight", {d, g.mels, 3});
    add("encoder/conv1/bias", {d}, f32);
    add("encoder/conv2/weight", {d, d, 3});
    add("encoder/conv2/bias", {d}, f32);
    add("encoder/position_encodings/encodings", {g.audioCtx, d}, f32);
    norm("encoder/layer_norm");
    for (uint32_t i = 0; i < g.layers; ++i) {
        const std::string p = "encoder/layer_" + std::to_string(i);
        norm(p + "/self_attention/layer_norm");
        linear(p + "/self_attention/linear_0", 3 * d, d);
        linear(p + "/self_attention/linear_1", d, d);
        norm(p + "/ffn/layer_norm");
        linear(p + "/ffn/linear_0", 4 * d, d);
        linear(p + "/ffn/linear_1", d, 4 * d);
    }
    m.variables.push_back({"decoder/num_heads", {}, i16, std::nullopt, int16Value(int16_t(g.heads))});
    add("decoder/embeddings/weight", {g.vocab, d});
    add("decoder/position_encodings/encodings", {g.textCtx, d}, f32);
    norm("decoder/layer_norm");
    for (uint32_t i = 0; i < g.layers; ++i) {
        const std::string p = "decoder/layer_" + std::to_string(i);
        norm(p + "/self_attention/layer_norm");
        linear(p + "/self_attention/linear_0", 3 * d, d);
        linear(p + "/self_attention/linear_1", d, d);
        norm(p + "/attention/layer_norm");
        linear(p + "/attention/linear_0", d, d);
        linear(p + "/attention/linear_1", 2 * d, d);
        linear(p + "/attention/linear_2", d, d);
        norm(p + "/ffn/layer_norm");
        linear(p + "/ffn/linear_0", 4 * d, d);
        linear(p + "/ffn/linear_1", d, 4 * d);
    }
    return m;
}

// A vocabulary of `tokens` lines: the text tokens, then the special ones from "<|endoftext|>" on.
inline QByteArray vocabulary(uint32_t tokens) {
    constexpr uint32_t textTokens = 50257;
    QByteArray out;
    for (uint32_t i = 0; i < tokens; ++i) {
        if (i < textTokens)
            out += "t" + QByteArray::number(i);
        else
            out += i == textTokens ? QByteArray("<|endoftext|>") : "<|s" + QByteArray::number(i) + "|>";
        out += '\n';
    }
    return out;
}

// The model folder: model.bin and a vocabulary.txt of `tokens` lines.
inline bool write(const QString& folder, const Model& m, uint32_t tokens) {
    QDir().mkpath(folder);
    QFile bin(folder + "/model.bin"), vocab(folder + "/vocabulary.txt");
    return bin.open(QIODevice::WriteOnly | QIODevice::Truncate) && bin.write(m.bytes()) >= 0 &&
           vocab.open(QIODevice::WriteOnly | QIODevice::Truncate) && vocab.write(vocabulary(tokens)) >= 0;
}

} // namespace tovrika::test::forged
