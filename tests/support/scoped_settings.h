// Scoped switches of the process's own settings that tests change for their length: an
// environment variable and Qt's default locale. Each is a ScopedSwitch that puts back what it found,
// however the scope ends; a fixture holds one as a member (or in an optional it fills in SetUp).
#pragma once

#include "support/scoped_switch.h"

#include <QByteArray>
#include <QLocale>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace tx::test {

// The environment variable `name` set to `value` while the switch lives (unset when `value` is
// none); after, set to what it held or unset as it was.
class EnvironmentSwitch : public ScopedSwitch {
public:
    EnvironmentSwitch(const char* name, std::optional<QByteArray> value)
        : ScopedSwitch(
            [name = QByteArray(name), value] {
                if (value)
                    qputenv(name.constData(), *value);
                else
                    qunsetenv(name.constData());
            },
            restorer(name))
    {
    }

private:
    static std::function<void()> restorer(const char* name)
    {
        const bool set = qEnvironmentVariableIsSet(name);
        return [name = QByteArray(name), set, was = qgetenv(name)] {
            if (set)
                qputenv(name.constData(), was);
            else
                qunsetenv(name.constData());
        };
    }
};

// Qt's default locale `locale` while the switch lives (a test of the text of numbers where a region
// writes a decimal comma); after, the default it found.
class LocaleSwitch : public ScopedSwitch {
public:
    explicit LocaleSwitch(const QLocale& locale)
        : ScopedSwitch(
            [locale] { QLocale::setDefault(locale); }, [before = QLocale()] { QLocale::setDefault(before); })
    {
    }
};

} // namespace tx::test
