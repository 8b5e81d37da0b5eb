// libFuzzer target: any text as a --press list, and the same bytes cut at spaces and NULs as a
// whole command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/args.h"
#include "fuzz/fuzz_support.h"

// Sends one input down two routes that share a static options object. The text up to its first NUL
// goes through args_parse_presses; then the words cut from all the bytes become an argv for
// args_take_debug, args_tool_mode and args_parse, in that order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    static LaunchOptions options;
    const std::string list = fuzz_text(data, size);
    options = LaunchOptions{};
    args_parse_presses(list.c_str(), &options);
    FUZZ_CHECK(options.press_count >= 0 && options.press_count <= 64);
    for (int k = 0; k < options.press_count; ++k)
        FUZZ_CHECK((options.presses[k].action >= 0 && options.presses[k].action < 19 && options.presses[k].scancode == 0) ||
                   (options.presses[k].action == -1 && options.presses[k].scancode > 0));

    // argv: the program, then the words.
    std::vector<std::string> words{"lumbrel"};
    std::string word;
    // k runs one past the data so that the last word is stored too; size is tested first, so
    // data[size] is not read.
    for (size_t k = 0; k <= size; ++k) {
        if (k == size || data[k] == ' ' || data[k] == 0) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[k]);
        }
    }
    std::vector<char *> argv;
    // argv points into the strings of words, so words must not change from here on.
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    const bool debug = args_take_debug(&argc, argv.data());
    FUZZ_CHECK(argv[static_cast<size_t>(argc)] == nullptr);
    args_tool_mode(argc, argv.data());
    args_parse(argc, argv.data(), debug, &options);
    FUZZ_CHECK(options.press_count >= 0 && options.press_count <= 64);
    FUZZ_CHECK(std::memchr(options.error, 0, sizeof options.error) != nullptr);
    FUZZ_CHECK(options.start_level >= 0);
    return 0;
}
