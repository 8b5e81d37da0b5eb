// libFuzzer target: any text as a binding string, read into an action's binding; writing that
// binding and reading it back must give the same binding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "input/input.h"

namespace {

bool same(const Binding &a, const Binding &b) {
    if (a.key_count != b.key_count || a.button_count != b.button_count || a.axis_count != b.axis_count) return false;
    for (int k = 0; k < a.key_count; ++k)
        if (a.keys[k] != b.keys[k]) return false;
    for (int k = 0; k < a.button_count; ++k)
        if (a.buttons[k] != b.buttons[k]) return false;
    for (int k = 0; k < a.axis_count; ++k)
        if (a.axes[k].axis != b.axes[k].axis || a.axes[k].direction != b.axes[k].direction) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    const std::string text = fuzz_text(data, size);
    const int action = size ? data[0] % INPUT_ACTION_COUNT : 0;
    input_reset();
    FUZZ_CHECK(input_config_key("input", input_action_name(action), text.c_str()));
    const Binding bound = *input_binding(action);
    FUZZ_CHECK(bound.key_count >= 0 && bound.key_count <= 4 && bound.button_count >= 0 && bound.button_count <= 4);
    FUZZ_CHECK(bound.axis_count >= 0 && bound.axis_count <= 2);

    char written[256];
    input_binding_string(action, written, sizeof written);
    Binding again{};
    input_parse_binding(&again, written);
    FUZZ_CHECK(same(again, bound));

    char names[128];
    input_key_names(action, names, sizeof names);
    input_pad_names(action, names, sizeof names);
    PadControl controls[6];
    const int count = input_pad_controls(action, controls);
    FUZZ_CHECK(count >= 0 && count <= 6);
    for (int k = 0; k < count; ++k) input_pad_control_name(controls[k]);
    // Taking the pad controls over to another action leaves this one without them.
    const int other = (action + 1) % INPUT_ACTION_COUNT;
    input_set_pad_controls(other, controls, count);
    PadControl left[6];
    FUZZ_CHECK(input_pad_controls(action, left) == 0);
    return 0;
}
