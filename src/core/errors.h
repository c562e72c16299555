#pragma once
// The project's error types. Every failure the system reports is one of these;
// the kinds mirror the ones a scientist knows from Python (value error, key error...)
// because messages and callers distinguish them.
#include <QString>

#include <exception>
#include <stdexcept>

namespace velmora {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    explicit Error(const std::string &message) : std::runtime_error(message) {}
    explicit Error(const char *message) : std::runtime_error(message) {}
    QString message() const { return QString::fromStdString(what()); }
    // Short kind name, as it appears in logs ("ValueError", "KeyError", ...).
    virtual const char *kind() const noexcept { return "Error"; }
};

#define VELMORA_DEFINE_ERROR(Name, Base)                                   \
    class Name : public Base {                                             \
    public:                                                                \
        using Base::Base;                                                  \
        const char *kind() const noexcept override { return #Name; }       \
    };

VELMORA_DEFINE_ERROR(ValueError, Error)
VELMORA_DEFINE_ERROR(KeyError, Error)
VELMORA_DEFINE_ERROR(IndexError, Error)
VELMORA_DEFINE_ERROR(TypeError, Error)
VELMORA_DEFINE_ERROR(AttributeError, Error)
VELMORA_DEFINE_ERROR(NotImplementedError, Error)
VELMORA_DEFINE_ERROR(IOError, Error)
VELMORA_DEFINE_ERROR(FormatError, IOError)   // a file whose content is not what its kind promises

#undef VELMORA_DEFINE_ERROR

// Text of any exception for messages: "Kind: message" for ours, what() otherwise.
QString errorText(const std::exception &e);
// The message alone: ours without their kind, what() otherwise (as str() of a Python
// exception gives it).
QString errorMessage(const std::exception &e);
// what() of the exception error holds, or "unknown error" for one that is no
// std::exception (for work handed back from another thread).
QString whatOf(const std::exception_ptr &error);

// The error for a path that could not be opened for reading, worded as Python's
// open() words it by what the file system says of the path: "[Errno 2] No such file
// or directory: 'path'", "[Errno 21] Is a directory: ..." or "[Errno 13] Permission
// denied: ...".
IOError openError(const QString &path);

} // namespace velmora
