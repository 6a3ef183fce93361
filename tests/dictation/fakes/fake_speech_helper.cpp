// A stand-in for the speech helper. Each request line is an instruction instead of a path:
//   say:<text>    answers "TEXT\t<text>"
//   split:<text>  answers the same line written in three pieces with pauses between them
//   hold:<text>   answers only when the next request arrives, before answering that one
//   silent        never answers
//   crash         ends the process abnormally
// It prints "READY" and a diagnostic line first, and the model folder it was given, so tests see
// which model a helper runs with. A model folder holding a file "refuse" does not load: the
// helper says why on standard error and ends with status 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::FILE* marker = argc > 1 ? std::fopen((std::string(argv[1]) + "/refuse").c_str(), "r") : nullptr;
    if (marker) {
        std::fclose(marker);
        std::fprintf(stderr, "loading %s\nmodel failed to load: model.bin is truncated\n", argv[1]);
        return 1;
    }
    std::printf("loading %s\nREADY\n", argc > 1 ? argv[1] : "");
    std::fflush(stdout);
    std::string line, held;
    bool holding = false;
    while (std::getline(std::cin, line)) {
        if (line == "__QUIT__") return 0;
        if (holding) {
            std::printf("TEXT\t%s\n", held.c_str());
            std::fflush(stdout);
            holding = false;
        }
        if (line.rfind("say:", 0) == 0) {
            std::printf("TEXT\t%s\n", line.substr(4).c_str());
        } else if (line.rfind("split:", 0) == 0) {
            const std::string text = "TEXT\t" + line.substr(6) + "\n";
            const std::size_t third = text.size() / 3;
            for (std::size_t at = 0; at < text.size(); at += third) {
                std::fwrite(text.data() + at, 1, std::min(third, text.size() - at), stdout);
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        } else if (line.rfind("hold:", 0) == 0) {
            held = line.substr(5);
            holding = true;
        } else if (line == "crash") {
            std::abort();
        } else if (line == "model") {
            std::printf("TEXT\t%s\n", argc > 1 ? argv[1] : "");
        }
        std::fflush(stdout);
    }
    return 0;
}
