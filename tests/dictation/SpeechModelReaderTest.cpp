// The reader of the model hub's layout against a tiny model that tools/make_tiny_whisper_model.py
// writes with random weights and the values each runtime tensor must carry (probes.json).
#include "dictation/helper/SpeechModelReader.h"
#include "HostileModels.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace tovrika::test {
namespace {

using speech::WhisperModelStream;

const QString tinyModel = QStringLiteral(TOVRIKA_TINY_WHISPER_MODEL);

float fromHalf(uint16_t h) {
    const int exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0) return sign * std::ldexp(float(mantissa), -24);
    return sign * std::ldexp(float(mantissa | 0x400), exponent - 25);
}

// The runtime's stream taken apart again.
struct Parsed {
    std::vector<int32_t> params;
    int32_t nMel = 0, nFft = 0;
    std::vector<float> filters;
    std::vector<std::string> tokens;
    struct Tensor {
        std::vector<int32_t> ne;
        int32_t type = -1;
        std::vector<float> values;
    };
    std::map<std::string, Tensor> tensors;
};

std::vector<uint8_t> drain(WhisperModelStream& stream) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[7000]; // not a multiple of anything, so reads straddle the parts
    while (size_t n = stream.read(chunk, sizeof chunk))
        bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

bool parse(const std::vector<uint8_t>& bytes, Parsed& out) {
    size_t at = 0;
    auto take = [&](void* p, size_t n) {
        if (at + n > bytes.size()) return false;
        std::memcpy(p, bytes.data() + at, n);
        at += n;
        return true;
    };
    auto i32 = [&](int32_t& v) { return take(&v, 4); };
    int32_t magic = 0;
    if (!i32(magic) || uint32_t(magic) != 0x67676d6c) return false;
    out.params.resize(11);
    for (int32_t& p : out.params)
        if (!i32(p)) return false;
    if (!i32(out.nMel) || !i32(out.nFft)) return false;
    out.filters.resize(size_t(out.nMel) * size_t(out.nFft));
    if (!take(out.filters.data(), out.filters.size() * 4)) return false;
    int32_t count = 0;
    if (!i32(count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t len = 0;
        if (!i32(len)) return false;
        std::string token(size_t(len), '\0');
        if (!take(token.data(), token.size())) return false;
        out.tokens.push_back(token);
    }
    while (at < bytes.size()) {
        int32_t dims = 0, nameLength = 0;
        Parsed::Tensor t;
        if (!i32(dims) || !i32(nameLength) || !i32(t.type)) return false;
        t.ne.resize(size_t(dims));
        size_t n = 1;
        for (int32_t& d : t.ne) {
            if (!i32(d)) return false;
            n *= size_t(d);
        }
        std::string name(size_t(nameLength), '\0');
        if (!take(name.data(), name.size())) return false;
        t.values.resize(n);
        for (float& v : t.values) {
            if (t.type == 1) {
                uint16_t h;
                if (!take(&h, 2)) return false;
                v = fromHalf(h);
            } else if (!take(&v, 4)) {
                return false;
            }
        }
        if (!out.tensors.emplace(name, std::move(t)).second) return false;
    }
    return true;
}

QJsonObject probes() {
    QFile file(tinyModel + "/probes.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool copyModel(const QString& to) {
    for (const char* name : {"model.bin", "vocabulary.txt", "config.json"})
        if (!QFile::copy(tinyModel + "/" + name, to + "/" + name)) return false;
    return true;
}

TEST(SpeechModelReaderTest, EveryWeightReachesItsRuntimeTensorWithShapeTypeAndValues) {
    WhisperModelStream stream;
    std::string error;
    ASSERT_TRUE(stream.open(tinyModel.toStdString(), error)) << error;
    Parsed parsed;
    ASSERT_TRUE(parse(drain(stream), parsed));
    EXPECT_TRUE(stream.error().empty()) << stream.error();
    EXPECT_TRUE(stream.atEnd());

    const QJsonObject all = probes();
    const QJsonObject p = all["params"].toObject();
    const std::vector<int32_t> expectedParams = {p["n_vocab"].toInt(),
                                                 p["n_audio_ctx"].toInt(),
                                                 p["n_audio_state"].toInt(),
                                                 p["n_audio_head"].toInt(),
                                                 p["n_audio_layer"].toInt(),
                                                 p["n_text_ctx"].toInt(),
                                                 p["n_text_state"].toInt(),
                                                 p["n_text_head"].toInt(),
                                                 p["n_text_layer"].toInt(),
                                                 p["n_mels"].toInt(),
                                                 1};
    EXPECT_EQ(parsed.params, expectedParams);

    const QJsonObject tensors = all["tensors"].toObject();
    EXPECT_EQ(parsed.tensors.size(), size_t(tensors.size()));
    for (auto it = tensors.begin(); it != tensors.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto found = parsed.tensors.find(it.key().toStdString());
        ASSERT_NE(found, parsed.tensors.end());
        const QJsonObject want = it.value().toObject();
        std::vector<int32_t> ne;
        for (const QJsonValue& d : want["ne"].toArray())
            ne.push_back(d.toInt());
        EXPECT_EQ(found->second.ne, ne);
        EXPECT_EQ(found->second.type, want["half"].toBool() ? 1 : 0);
        for (const QJsonValue& probe : want["probes"].toArray()) {
            const size_t index = size_t(probe.toArray()[0].toInt());
            const double value = probe.toArray()[1].toDouble();
            ASSERT_LT(index, found->second.values.size());
            // Halves keep about three decimal digits; a misplaced weight is off by far more.
            EXPECT_NEAR(found->second.values[index], value, 1e-3 * (1 + std::abs(value)))
                << "element " << index;
        }
    }
}

TEST(SpeechModelReaderTest, TheVocabularyArrivesAsBytesWithoutTheSpecialTokens) {
    WhisperModelStream stream;
    std::string error;
    ASSERT_TRUE(stream.open(tinyModel.toStdString(), error)) << error;
    Parsed parsed;
    ASSERT_TRUE(parse(drain(stream), parsed));
    ASSERT_EQ(parsed.tokens.size(), size_t(probes()["params"].toObject()["text_tokens"].toInt()));
    EXPECT_EQ(parsed.tokens[0], std::string(1, '\0'));
    EXPECT_EQ(parsed.tokens['!'], "!");
    EXPECT_EQ(parsed.tokens['\n'], "\n");
    EXPECT_EQ(parsed.tokens[0xff], "\xff");
    EXPECT_EQ(parsed.tokens[256], " the");
    EXPECT_EQ(parsed.tokens[258], " привет");

    // The same list written as vocabulary.json, with escapes, gives the same stream.
    QTemporaryDir dir;
    ASSERT_TRUE(copyModel(dir.path()));
    QFile text(dir.filePath("vocabulary.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    QJsonArray list;
    for (const QByteArray& line : text.readAll().split('\n'))
        if (!line.isEmpty()) list.append(QString::fromUtf8(line));
    text.close();
    ASSERT_TRUE(text.remove());
    QFile json(dir.filePath("vocabulary.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // Qt writes non-ASCII as it is; one token with \u escapes (a surrogate pair included) checks
    // the decoding of those.
    QByteArray written = QJsonDocument(list).toJson(QJsonDocument::Compact);
    written.replace("\"t300\"", "\"\\u0074\\u0033\\u0030\\u0030\"");
    json.write(written);
    json.close();
    WhisperModelStream fromJson;
    ASSERT_TRUE(fromJson.open(dir.path().toStdString(), error)) << error;
    WhisperModelStream again;
    ASSERT_TRUE(again.open(tinyModel.toStdString(), error));
    EXPECT_EQ(drain(fromJson), drain(again));
    EXPECT_EQ(speech::tokenBytes("\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80") << "outside the alphabet: kept";
}

TEST(SpeechModelReaderTest, MelFiltersAreTrianglesOnTheSlaneyScale) {
    const std::vector<float> filters = speech::melFilters(80);
    ASSERT_EQ(filters.size(), 80u * 201u);
    int previousPeak = -1;
    for (int m = 0; m < 80; ++m) {
        const float* row = filters.data() + m * 201;
        const int peak = int(std::max_element(row, row + 201) - row);
        EXPECT_GT(row[peak], 0.0f) << m;
        EXPECT_GE(peak, previousPeak) << m;
        previousPeak = peak;
        for (int k = 0; k < 201; ++k)
            EXPECT_GE(row[k], 0.0f);
    }
    // Below 1 kHz the scale is linear with filters 37.24 Hz apart: the first peaks at 37.24 Hz and
    // ends at 74.48 Hz, so 40 Hz (bin 1) is on its falling side (the published bank's first weight)
    // and 80 Hz (bin 2) outside it; the second filter falls from 74.48 Hz to 111.72 Hz.
    EXPECT_NEAR(filters[1], 0.02486259, 1e-7);
    EXPECT_EQ(filters[2], 0.0f);
    EXPECT_NEAR(filters[201 + 2], 0.02287177, 1e-7);
    EXPECT_EQ(speech::melFilters(128).size(), 128u * 201u);
}

TEST(SpeechModelReaderTest, ABrokenModelIsRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(const QString& dir)> damage;
        const char* reason;
    };
    auto rewrite = [](const QString& path, const std::function<void(QByteArray&)>& change) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        change(bytes);
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    };
    const std::vector<Case> cases = {
        {"cut short",
         [&](const QString& d) { rewrite(d + "/model.bin", [](QByteArray& b) { b.chop(b.size() / 2); }); },
         "model.bin is truncated or damaged at variable"},
        {"empty", [&](const QString& d) { rewrite(d + "/model.bin", [](QByteArray& b) { b.clear(); }); },
         "model.bin is empty"},
        {"another format version",
         [&](const QString& d) { rewrite(d + "/model.bin", [](QByteArray& b) { b[0] = 5; }); },
         "model.bin has format version 5"},
        {"not a model",
         [&](const QString& d) {
             rewrite(d + "/model.bin", [](QByteArray& b) { b = QByteArray(4096, 'x'); });
         },
         "model.bin has format version"},
        {"no vocabulary", [&](const QString& d) { QFile::remove(d + "/vocabulary.txt"); },
         "the model has no vocabulary"},
        {"short vocabulary",
         [&](const QString& d) {
             rewrite(d + "/vocabulary.txt", [](QByteArray& b) { b.chop(b.size() - b.lastIndexOf("\n<|")); });
         },
         "the vocabulary has 51864 tokens, the model 51865"},
        {"no model.bin", [&](const QString& d) { QFile::remove(d + "/model.bin"); }, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(copyModel(dir.path()));
        c.damage(dir.path());
        WhisperModelStream stream;
        std::string error;
        EXPECT_FALSE(stream.open(dir.path().toStdString(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Every forged folder is refused by the check with its reason, in this process, before anything of
// the size it declares is allocated; the well-formed forgery they start from opens.
TEST(SpeechModelReaderTest, ForgedHeadersAndLayoutsAreRefusedWithAReason) {
    {
        QTemporaryDir dir;
        ASSERT_TRUE(forged::write(dir.path(), forged::whisper({}), 51865));
        WhisperModelStream stream;
        std::string error;
        ASSERT_TRUE(stream.open(dir.path().toStdString(), error)) << error;
    }
    for (const forged::HostileModel& c : forged::hostileModels()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        forged::Model model = forged::whisper({});
        uint32_t tokens = 51865;
        c.forge(model, tokens);
        ASSERT_TRUE(forged::write(dir.path(), model, tokens));
        WhisperModelStream stream;
        std::string error;
        EXPECT_FALSE(stream.open(dir.path().toStdString(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A vocabulary is read whole: one of gigabytes is refused by its size (a sparse file here).
    for (const char* name : {"vocabulary.txt", "vocabulary.json"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(forged::write(dir.path(), forged::whisper({}), 51865));
        QFile vocabulary(dir.filePath(name));
        ASSERT_TRUE(vocabulary.open(QIODevice::ReadWrite));
        ASSERT_TRUE(vocabulary.resize(qint64(5) << 30));
        vocabulary.close();
        WhisperModelStream stream;
        std::string error;
        EXPECT_FALSE(stream.open(dir.path().toStdString(), error));
        EXPECT_EQ(error, std::string(name) + " is larger than any vocabulary");
    }
}

TEST(SpeechModelReaderTest, MelFiltersRefuseCountsNoModelHas) {
    for (int n : {0, -1, -2147483647 - 1, 2147483647})
        EXPECT_TRUE(speech::melFilters(n).empty()) << n;
}

} // namespace
} // namespace tovrika::test
