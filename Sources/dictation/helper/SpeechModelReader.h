#pragma once
// Reads a speech model as the model hub serves it: "model.bin" (a binary header with a format
// version, then named variables with their shapes and element types, then aliases), beside it the
// vocabulary ("vocabulary.txt" one token a line, or "vocabulary.json" a list). WhisperModelStream
// turns it into the byte stream the speech runtime's loader reads: its hyper-parameters, the mel
// filter bank, the tokens as bytes and each weight under the runtime's name and type. Plain C++
// so that the helper and the model store can both use it. Every shape must fit in the file (no
// zero dimension), no row feeds two tensors, the sizes must be those the runtime is built around
// (1500 audio and 448 text positions, 80 or 128 mel bands, 51864-51866 tokens, at most 32 heads
// dividing the state) and quantised weights need float scales: the model store's check and the
// helper refuse a forged model with the same reason instead of crashing.
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tovrika::speech {

enum class ElementType : uint8_t { float32 = 0, int8 = 1, int16 = 2, int32 = 3, float16 = 4, bfloat16 = 5 };

struct ModelVariable {
    std::string name;
    std::vector<uint32_t> shape;
    ElementType type = ElementType::float32;
    uint64_t offset = 0; // of the data in model.bin
    uint64_t bytes = 0;
    uint64_t elements() const;
};

class ModelFile {
public:
    static constexpr uint32_t supportedVersion = 6;
    // Reads the header and the variable table; the data stays on disk.
    bool open(const std::string& path, std::string& error);
    const std::string& specName() const { return specName_; }
    // A variable by name, aliases resolved; null when absent.
    const ModelVariable* find(const std::string& name) const;
    const std::vector<ModelVariable>& variables() const { return variables_; }
    // Rows [first, first + count) of the variable (first dimension), as floats. An int8 weight is
    // scaled back with its "<name>_scale" row scales.
    bool readRows(const ModelVariable& v, uint64_t first, uint64_t count, std::vector<float>& out,
                  std::string& error);
    // A scalar integer variable (the head counts), or fallback.
    int64_t scalar(const std::string& name, int64_t fallback);

private:
    class FieldReader;
    bool readHeader(FieldReader& in, std::string& error);
    bool readVariable(FieldReader& in, ModelVariable& v, std::string& error);
    void readAliases(FieldReader& in);

    std::ifstream file_;
    uint64_t size_ = 0;
    std::string specName_;
    std::vector<ModelVariable> variables_;
    std::map<std::string, size_t> index_;
};

// The tokens of "vocabulary.txt" or "vocabulary.json" in the folder, as written there.
bool readVocabulary(const std::string& folder, std::vector<std::string>& tokens, std::string& error);
// A token in the byte-level form of the vocabulary ("Ġthe") as the bytes it stands for (" the").
std::string tokenBytes(const std::string& token);
// The mel filter bank for 16 kHz audio and a 400-point FFT: nMels rows of 201 weights (Slaney
// scale and area normalisation); empty for a count no model has.
std::vector<float> melFilters(int nMels);

struct WhisperHyperParams {
    int32_t nVocab = 0, nAudioCtx = 0, nAudioState = 0, nAudioHead = 0, nAudioLayer = 0;
    int32_t nTextCtx = 0, nTextState = 0, nTextHead = 0, nTextLayer = 0, nMels = 0;
};

// The runtime's model stream made from a model folder, produced as it is read: one tensor at a
// time is held in memory.
class WhisperModelStream {
public:
    bool open(const std::string& folder, std::string& error);
    const WhisperHyperParams& params() const { return params_; }
    // Copies up to n bytes; fewer only at the end or after a read error (see error()).
    size_t read(void* out, size_t n);
    bool atEnd() const;
    const std::string& error() const { return error_; }
    // Every runtime tensor name with its source, for checks and messages.
    std::vector<std::string> tensorNames() const;

private:
    struct Tensor {
        std::string name;
        std::vector<int32_t> ne; // runtime order: fastest dimension first
        bool half = false;
        const ModelVariable* source = nullptr;
        uint64_t firstRow = 0, rows = 0;
    };
    // The runtime's tensors in its order, each from its source variable (or a part of it).
    bool plan(std::string& error);
    bool readHyperParams(std::string& error);
    bool planEncoder(std::string& error);
    bool planDecoder(std::string& error);
    bool addLinear(const std::string& name, const std::string& source, int32_t in, int32_t out, bool bias,
                   int part, int parts, std::string& error);
    bool addNorm(const std::string& name, const std::string& source, std::string& error);
    bool addTensor(const std::string& name, const std::string& source, bool half, int part, int parts,
                   std::vector<int32_t> ne, std::string& error);
    bool fill();

    ModelFile model_;
    WhisperHyperParams params_;
    std::vector<Tensor> tensors_;
    std::map<const ModelVariable*, uint64_t> rowsUsed_;
    std::vector<uint8_t> buffer_; // the part being read
    size_t bufferPos_ = 0;
    size_t nextTensor_ = 0;
    std::string error_;
};

} // namespace tovrika::speech
