#pragma once
// Forged model folders that the model check and the speech helper must both refuse, each with the
// reason they give: headers with counts and sizes that overrun the file, and layouts whose header
// reads well but whose weights the speech runtime cannot take.
#include "ForgedModel.h"

#include <functional>

namespace tovrika::test::forged {

struct HostileModel {
    const char* what;
    std::function<void(Model& m, uint32_t& tokens)> forge; // changes a well-formed model
    const char* reason;
};

// A variable of no use that makes the file as large as a small model's, so that shapes the file
// could hold are not refused for its size alone.
inline void pad(Model& m) {
    m.variables.push_back({"padding", {256u << 10}, i8});
}

inline void quantise(Model& m, const std::string& weight) {
    Variable* v = m.find(weight);
    v->type = i8;
}

// Makes every variable of layer 1 but its first norm an alias of layer 0's.
inline void shareLayerWeights(Model& m, const std::string& side) {
    const std::string one = side + "/layer_1/", zero = side + "/layer_0/";
    std::vector<std::string> names;
    for (const Variable& v : m.variables)
        if (v.name.starts_with(one) && !v.name.ends_with("self_attention/layer_norm/gamma"))
            names.push_back(v.name);
    for (const std::string& n : names) {
        m.remove(n);
        m.aliases.emplace_back(n, zero + n.substr(one.size()));
    }
}

inline const std::vector<HostileModel>& hostileModels() {
    static const std::vector<HostileModel> cases = {
        // Headers that declare more than the file holds.
        {"a zero state hides a negative mel count",
         [](Model& m, uint32_t&) {
             m = whisper({.state = 0, .mels = 0xffffffffu});
             pad(m);
         },
         "has a damaged shape"},
        {"a zero state hides a huge mel count",
         [](Model& m, uint32_t&) {
             m = whisper({.state = 0, .mels = 0x7fffffffu});
             pad(m);
         },
         "has a damaged shape"},
        {"a zero row count hides a huge column count",
         [](Model& m, uint32_t&) {
             m.find("decoder/embeddings/weight")->shape = {0, 0xffffffffu};
         },
         "has a damaged shape"},
        {"a shape far larger than the file",
         [](Model& m, uint32_t&) {
             Variable* v = m.find("encoder/conv1/weight");
             v->shape = {0x10000u, 0x10000u, 0x10000u};
             v->bytes = 16;
         },
         "has a damaged shape"},
        {"a byte count past the end of the file",
         [](Model& m, uint32_t&) {
             Variable* v = m.find("decoder/embeddings/weight");
             v->bytes = 0xfffffffeu;
             v->data = QByteArray(51865 * 8 * 2, '\0');
         },
         "is truncated or damaged at variable decoder/embeddings/weight"},
        {"a byte count the shape does not take",
         [](Model& m, uint32_t&) {
             Variable* v = m.find("encoder/conv1/bias");
             v->bytes = 36;
             v->data = QByteArray(36, '\0');
         },
         "is truncated or damaged at variable encoder/conv1/bias"},
        {"more variables declared than written", [](Model& m, uint32_t&) { m.count = 0xffffffffu; },
         "damaged header"},
        {"a few more variables declared than written",
         [](Model& m, uint32_t&) { m.count = uint32_t(m.variables.size() + 3); }, "is truncated"},
        {"a rank past any model's",
         [](Model& m, uint32_t&) { m.find("encoder/conv1/bias")->shape = std::vector<uint32_t>(200, 1); },
         "has a damaged shape"},
        {"an unknown element type", [](Model& m, uint32_t&) { m.find("encoder/conv1/bias")->type = 9; },
         "unknown element type 9"},
        {"a negative head count",
         [](Model& m, uint32_t&) { m.find("encoder/num_heads")->data = int16Value(-4); }, "head"},
        // Headers that read well, with weights the speech runtime cannot take.
        {"heads that do not divide the state", [](Model& m, uint32_t&) { m = whisper({.heads = 3}); },
         "head"},
        {"more heads than the runtime plans for",
         [](Model& m, uint32_t&) { m = whisper({.state = 128, .heads = 128}); }, "head"},
        {"a mel count the runtime has no filters for", [](Model& m, uint32_t&) { m = whisper({.mels = 5}); },
         "mel"},
        {"an audio context longer than the runtime's window",
         [](Model& m, uint32_t&) { m = whisper({.audioCtx = 3000}); }, "audio context"},
        {"a text context too short for the prompt", [](Model& m, uint32_t&) { m = whisper({.textCtx = 2}); },
         "text context"},
        {"a vocabulary with more language tokens than languages",
         [](Model& m, uint32_t& tokens) {
             m = whisper({.vocab = 60000});
             tokens = 60000;
         },
         "vocabulary"},
        {"a vocabulary without the special tokens",
         [](Model& m, uint32_t& tokens) {
             m = whisper({.vocab = 300});
             tokens = 300;
         },
         "vocabulary"},
        {"one encoder layer's weights for two layers",
         [](Model& m, uint32_t&) {
             m = whisper({.layers = 2});
             shareLayerWeights(m, "encoder");
         },
         "twice"},
        {"one decoder layer's weights for two layers",
         [](Model& m, uint32_t&) {
             m = whisper({.layers = 2});
             shareLayerWeights(m, "decoder");
         },
         "twice"},
        {"a quantised weight that is its own scale",
         [](Model& m, uint32_t&) {
             quantise(m, "encoder/layer_0/ffn/linear_0/weight");
             m.aliases.emplace_back("encoder/layer_0/ffn/linear_0/weight_scale",
                                    "encoder/layer_0/ffn/linear_0/weight");
         },
         "scale"},
        {"a quantised weight without a scale",
         [](Model& m, uint32_t&) { quantise(m, "decoder/layer_0/attention/linear_1/weight"); }, "scale"},
        {"a scale with fewer rows than its weight",
         [](Model& m, uint32_t&) {
             quantise(m, "encoder/layer_0/ffn/linear_0/weight");
             m.variables.push_back({"encoder/layer_0/ffn/linear_0/weight_scale", {3}, f32});
         },
         "scale"},
        {"a quantised scale",
         [](Model& m, uint32_t&) {
             quantise(m, "encoder/layer_0/ffn/linear_0/weight");
             m.variables.push_back({"encoder/layer_0/ffn/linear_0/weight_scale", {32}, i8});
             m.variables.push_back({"encoder/layer_0/ffn/linear_0/weight_scale_scale", {32}, f32});
         },
         "scale"},
    };
    return cases;
}

} // namespace tovrika::test::forged
