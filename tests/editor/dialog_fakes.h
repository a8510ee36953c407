// Fakes for the file panels, warnings and the export queue, and a fixture that wires them.
#pragma once

#include "editor/export_queue_sink.h"
#include "editor/file_dialogs.h"
#include "editor_fakes.h"

#include <deque>

namespace tx::test {

// Answers panels from queued replies (cancel when none is queued) and records every question.
class FakeDialogs : public FileDialogs {
public:
    std::optional<QUrl> save(const SavePanel& panel) override
    {
        savePanels.push_back(panel);
        return next(saveReplies);
    }
    std::optional<QUrl> open(const OpenPanel& panel) override
    {
        openPanels.push_back(panel);
        return next(openReplies);
    }
    void alert(const QString& title, const QString& message) override { alerts.push_back({title, message}); }
    UnsavedChoice askToSave(const QString& title, const QString&) override
    {
        asked.push_back(title);
        return unsavedChoice;
    }

    int confirm(const QString& message, const QString& informative, const QStringList& buttons) override
    {
        confirmations.push_back({message, informative, buttons});
        return confirmAnswer;
    }

    struct Confirmation {
        QString message;
        QString informative;
        QStringList buttons;
    };
    std::vector<Confirmation> confirmations;
    int confirmAnswer = -1;
    std::deque<std::optional<QUrl>> saveReplies;
    std::deque<std::optional<QUrl>> openReplies;
    UnsavedChoice unsavedChoice = UnsavedChoice::cancel;
    std::vector<SavePanel> savePanels;
    std::vector<OpenPanel> openPanels;
    std::vector<std::pair<QString, QString>> alerts;
    std::vector<QString> asked;

private:
    static std::optional<QUrl> next(std::deque<std::optional<QUrl>>& replies)
    {
        if (replies.empty())
            return std::nullopt;
        auto r = replies.front();
        replies.pop_front();
        return r;
    }
};

// Starts the first queued job at once when none is running, like the real queue.
class FakeExportQueue : public ExportQueueSink {
public:
    void add(const ExportJob& job) override
    {
        list.append(job);
        for (const ExportJob& j : list)
            if (j.state.kind() == ExportJob::State::Kind::running)
                return;
        for (ExportJob& j : list)
            if (j.state.kind() == ExportJob::State::Kind::queued) {
                j.state = ExportJob::State::running();
                return;
            }
    }
    QList<ExportJob> jobs() const override { return list; }

    QList<ExportJob> list;
};

// An editor fixture whose model has the dialogs, the export queue and a recorder wired.
class DialogFixture : public EditorFixture {
protected:
    void wire()
    {
        hooks.dialogs = &dialogs;
        hooks.exportQueue = &exports;
        hooks.recordAction = [this](const RecordedEdit& e) { recorded.push_back(e); };
    }

    // Makes the model and puts the project in place without an undo step.
    void start(const Project& p)
    {
        wire();
        make();
        model->setSuppressUndo(true);
        model->setProject(p, {});
        model->setSuppressUndo(false);
    }

    // The media of a project with the fields a save writes and an open keeps removed.
    static Project withoutFileFields(Project p)
    {
        for (MediaItem& m : p.media) {
            m.bookmark.reset();
            m.relPath.reset();
        }
        return p;
    }

    FakeDialogs dialogs;
    FakeExportQueue exports;
    std::vector<RecordedEdit> recorded;
};

} // namespace tx::test
