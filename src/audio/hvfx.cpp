#include "audio/hvfx.h"

#include <QHash>
#include <mutex>

namespace tx {

namespace {

struct Catalog {
    QList<FXSpec> all;
    QStringList categories;
    QHash<QString, qsizetype> byCode;
};

struct State {
    std::mutex installMutex;
    bool frozen = false;
    Catalog pending;
    std::once_flag once;
    Catalog* catalog = nullptr;

    std::mutex liveMutex;
    QHash<QUuid, std::weak_ptr<FXKernel>> live;
};

State& state()
{
    static State s;
    return s;
}

const Catalog& catalog()
{
    State& s = state();
    std::call_once(s.once, [&s] {
        std::lock_guard lock(s.installMutex);
        s.frozen = true;
        auto* c = new Catalog(std::move(s.pending)); // lives for the run of the program
        for (qsizetype i = 0; i < c->all.size(); ++i)
            if (!c->byCode.contains(c->all[i].code))
                c->byCode.insert(c->all[i].code, i);
        s.catalog = c;
    });
    return *s.catalog;
}

} // namespace

bool HVFX::installCatalog(QList<FXSpec> all, QStringList categories)
{
    State& s = state();
    std::lock_guard lock(s.installMutex);
    if (s.frozen)
        return false;
    s.frozen = true;
    s.pending.all = std::move(all);
    s.pending.categories = std::move(categories);
    return true;
}

const QList<FXSpec>& HVFX::all()
{
    return catalog().all;
}

const FXSpec* HVFX::effectDef(const std::optional<QString>& code)
{
    if (!code)
        return nullptr;
    const Catalog& c = catalog();
    const auto it = c.byCode.constFind(*code);
    return it == c.byCode.constEnd() ? nullptr : &c.all[*it];
}

QList<std::pair<QString, QList<FXSpec>>> HVFX::byCategory()
{
    const Catalog& c = catalog();
    QList<std::pair<QString, QList<FXSpec>>> out;
    for (const QString& name : c.categories) {
        QList<FXSpec> effectDefs;
        for (const FXSpec& s : c.all)
            if (s.category == name)
                effectDefs.append(s);
        if (!effectDefs.isEmpty())
            out.append({name, effectDefs});
    }
    return out;
}

void HVFX::registerKernel(const QUuid& fxID, const std::shared_ptr<FXKernel>& kernel)
{
    State& s = state();
    std::lock_guard lock(s.liveMutex);
    s.live.insert(fxID, kernel);
    for (auto it = s.live.begin(); it != s.live.end();)
        it = it->expired() ? s.live.erase(it) : std::next(it);
}

std::shared_ptr<FXKernel> HVFX::kernel(const QUuid& fxID)
{
    State& s = state();
    std::lock_guard lock(s.liveMutex);
    const auto it = s.live.constFind(fxID);
    return it == s.live.constEnd() ? nullptr : it->lock();
}

} // namespace tx
