/*
 * Defines the payload behind ConsoleValue: one variant whose active alternative tells the kind of
 * value.
 */
#pragma once
// What a ConsoleValue holds (for the kernel's conversions).
#include "velmora/widget/qtipython/consolevalue.h"

#include <variant>

namespace velmora {

struct ConsoleValue::Node {
    struct Tuple {
        std::vector<ConsoleValue> items;
    };
    struct Picture {
        QByteArray png;
    };
    struct Bound {
        QString typeName;
        std::vector<ConsoleMember> members;
    };
    using Items = std::vector<ConsoleValue>;
    using Entries = std::vector<std::pair<QString, ConsoleValue>>;
    // Tuple wraps the same vector type as Items so that the two stay distinct alternatives;
    // monostate stands for None.
    std::variant<std::monostate, bool, qint64, double, QString, Items, Tuple, Entries, NdArray, frame::DataFrame, Picture,
                 PythonObject, Bound>
        data;
};

} // namespace velmora
