// The speech helper: loads one model folder, then answers each audio-file path read on standard
// input with one "TEXT\t<words>" line, in the order received. Audio is decoded to 16 kHz mono
// samples by ffmpeg. A folder with "model.bin" (the model hub's layout) is recognised by the
// Whisper runtime in any of its languages; the built-in English model by pocketsphinx.
#include "SpeechModelReader.h"

#include <pocketsphinx.h>
#include <whisper.h>

#include <algorithm>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct ModelFiles {
    std::string acoustic, languageModel, dictionary;
};

// A model folder holds the acoustic model in "acoustic", the language model "model.lm.bin" and the
// pronunciation dictionary "model.dict".
bool findModel(const std::string& folder, ModelFiles& out) {
    out.acoustic = folder + "/acoustic";
    out.languageModel = folder + "/model.lm.bin";
    out.dictionary = folder + "/model.dict";
    return isDirectory(out.acoustic) && access((out.acoustic + "/mdef").c_str(), R_OK) == 0 &&
           access(out.languageModel.c_str(), R_OK) == 0 && access(out.dictionary.c_str(), R_OK) == 0;
}

// Decodes any audio file to signed 16-bit mono samples at 16 kHz. The path goes to ffmpeg as one
// argument, never through a shell.
bool decode(const std::string& path, std::vector<int16_t>& samples) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        close(fds[0]);
        close(fds[1]);
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-i", path.c_str(), "-f", "s16le", "-ac", "1",
               "-ar", "16000", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::vector<char> bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    samples.resize(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return !samples.empty();
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

size_t streamRead(void* ctx, void* out, size_t n) {
    return static_cast<tovrika::speech::WhisperModelStream*>(ctx)->read(out, n);
}
bool streamAtEnd(void* ctx) {
    return static_cast<tovrika::speech::WhisperModelStream*>(ctx)->atEnd();
}
void streamClose(void*) {}

// Only the runtime's errors reach standard error; its progress lines would drown them.
void runtimeLog(ggml_log_level level, const char* text, void*) {
    if (level == GGML_LOG_LEVEL_ERROR) std::fputs(text, stderr);
}

int runWhisper(const std::string& folder) {
    whisper_log_set(runtimeLog, nullptr);
    tovrika::speech::WhisperModelStream stream;
    std::string error;
    if (!stream.open(folder, error)) {
        std::fprintf(stderr, "model failed to load: %s\n", error.c_str());
        return 1;
    }
    whisper_model_loader loader{&stream, streamRead, streamAtEnd, streamClose};
    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = false;
    whisper_context* context = whisper_init_with_params(&loader, contextParams);
    if (!context) {
        std::fprintf(stderr, "model failed to load: %s\n",
                     stream.error().empty() ? "the speech runtime refused the model"
                                            : stream.error().c_str());
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);

    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "__QUIT__") break;
        std::string text;
        std::vector<int16_t> samples;
        if (decode(line, samples)) {
            std::vector<float> audio(samples.size());
            std::transform(samples.begin(), samples.end(), audio.begin(),
                           [](int16_t s) { return s / 32768.0f; });
            whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
            params.n_threads = threads;
            params.language = "auto"; // the protocol passes no language: the model tells
            params.no_timestamps = true;
            params.print_progress = false;
            params.print_realtime = false;
            params.print_timestamps = false;
            params.print_special = false;
            if (whisper_full(context, params, audio.data(), int(audio.size())) == 0) {
                const int segments = whisper_full_n_segments(context);
                for (int i = 0; i < segments; ++i)
                    text += whisper_full_get_segment_text(context, i);
            }
        } else {
            std::fprintf(stderr, "cannot read %s\n", line.c_str());
        }
        std::printf("TEXT\t%s\n", oneLine(text).c_str());
        std::fflush(stdout);
    }
    whisper_free(context);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <model folder>\n", argv[0]);
        return 2;
    }
    if (access((std::string(argv[1]) + "/model.bin").c_str(), F_OK) == 0) return runWhisper(argv[1]);
    ModelFiles model;
    if (!findModel(argv[1], model)) {
        std::fprintf(stderr, "no usable model in %s\n", argv[1]);
        return 1;
    }
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acoustic.c_str(), "-lm",
                                   model.languageModel.c_str(), "-dict", model.dictionary.c_str(), "-logfn",
                                   "/dev/null", nullptr);
    ps_decoder_t* decoder = config ? ps_init(config) : nullptr;
    if (!decoder) {
        std::fprintf(stderr, "model failed to load\n");
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "__QUIT__") break;
        std::string text;
        std::vector<int16_t> samples;
        if (decode(line, samples) && ps_start_utt(decoder) == 0) {
            ps_process_raw(decoder, samples.data(), samples.size(), FALSE, TRUE);
            ps_end_utt(decoder);
            int32 score = 0;
            if (const char* hyp = ps_get_hyp(decoder, &score)) text = hyp;
        } else {
            std::fprintf(stderr, "cannot read %s\n", line.c_str());
        }
        std::printf("TEXT\t%s\n", oneLine(text).c_str());
        std::fflush(stdout);
    }
    ps_free(decoder);
    cmd_ln_free_r(config);
    return 0;
}
