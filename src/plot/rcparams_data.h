#pragma once
// Built-in rc data: the defaults and the named style sheets as JSON texts.
namespace velmora::plot::rcdata {

struct StyleSheet {
    const char *name;
    const char *json;
};

extern const char *const kDefaults;
extern const StyleSheet kStyles[];
extern const int kStyleCount;

} // namespace velmora::plot::rcdata
