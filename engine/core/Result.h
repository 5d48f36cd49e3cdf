#pragma once
// A recoverable failure is a value: either the result or the reason it could not be had.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace eng {

struct Error {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    static Result Fail(std::string message) { return Result(Error{std::move(message)}); }

    bool Ok() const { return v_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() & { return std::get<0>(v_); }
    const T& Value() const& { return std::get<0>(v_); }
    T&& Value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() { return Value(); }
    const std::string& ErrorMessage() const { return std::get<1>(v_).message; }
    T ValueOr(T fallback) const { return Ok() ? Value() : std::move(fallback); }

private:
    std::variant<T, Error> v_;
};

// For operations that yield nothing but may fail.
class Status {
public:
    Status() = default;
    Status(Error e) : error_(std::move(e.message)) {}
    static Status Fail(std::string message) { return Status(Error{std::move(message)}); }
    bool Ok() const { return !error_; }
    explicit operator bool() const { return Ok(); }
    const std::string& ErrorMessage() const { return *error_; }

private:
    std::optional<std::string> error_;
};

}  // namespace eng
