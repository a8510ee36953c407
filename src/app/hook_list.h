// Reads the hook structs through their own member lists: each struct names every member once in a
// `hookMembers(visitor, value)` friend beside its members, marking it req (the composition root
// connects it), opt (null stands for a default) or part (a hook struct of its own, walked by
// itself). HookList turns a walk into one state per req member and checks that the list names as
// many members as the struct has, so a member added to a struct without being listed, or listed
// without being connected, shows as an unconnected hook. Main thread.
#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <utility>

namespace tx {

struct HookState {
    QString hook; // "Struct.member"
    bool connected = false;
};

namespace hooklist {

// Converts to any member type, so that brace initialisation tells how many members a struct has.
struct AnyMember {
    template <class T> operator T() const;
};

template <class T, std::size_t... I> constexpr bool bracesTake(std::index_sequence<I...>)
{
    return requires
    {
        T {((void)I, AnyMember {})...};
    };
}

} // namespace hooklist

// The number of members of an aggregate: the most initialisers its braces take (every member
// converts from AnyMember, so no brace elision comes into it).
template <class T, std::size_t N = 0> constexpr std::size_t memberCount()
{
    if constexpr (!hooklist::bracesTake<T>(std::make_index_sequence<N + 1> {}))
        return N;
    else
        return memberCount<T, N + 1>();
}

class HookList {
public:
    // Adds "name.member" for each req member of `hooks`, connected when it holds something, and an
    // unconnected "name.<unlisted members>" when the list leaves members out.
    template <class T> void walk(const QString& name, const T& hooks)
    {
        Visitor v {name, states_};
        hookMembers(v, hooks);
        if (v.listed != memberCount<T>())
            add(name + QStringLiteral(".<unlisted members>"), false);
    }

    // A connection that is not a member (a signal, a maker held by an object).
    void add(const QString& hook, bool connected) { states_.append({hook, connected}); }

    const QList<HookState>& states() const { return states_; }

private:
    struct Visitor {
        const QString& name;
        QList<HookState>& states;
        std::size_t listed = 0;

        template <class M> void req(const char* member, const M& value)
        {
            states.append({name + QLatin1Char('.') + QLatin1String(member), bool(value)});
            ++listed;
        }
        template <class M> void opt(const char*, const M&) { ++listed; }
        template <class M> void part(const char*, const M&) { ++listed; }
    };

    QList<HookState> states_;
};

} // namespace tx
