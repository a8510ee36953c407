// The one general error of the program: an operation failed with a message meant for the user.
// what() is that message, as UTF-8.
#pragma once

#include <QString>
#include <stdexcept>

namespace tx {

class BrastockError : public std::runtime_error {
public:
    explicit BrastockError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }

    const QString& message() const { return message_; }
    // The text shown to the user; the message itself.
    const QString& localizedDescription() const { return message_; }

private:
    QString message_;
};

} // namespace tx
