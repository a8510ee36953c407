#include "export_sounds.h"

#include <QAudioDevice>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace tx {

QString ExportSounds::resource(const QString& name)
{
    return QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
}

void ExportSounds::play(const QString& name)
{
    if (!QFile::exists(resource(name)) || QMediaDevices::audioOutputs().isEmpty())
        return;
    // One effect per sound, made on first use and kept for the process: loading a WAV once is
    // cheaper than per play, and a sound still playing must not be destroyed.
    static QHash<QString, QSoundEffect*> effects;
    QSoundEffect*& effect = effects[name];
    if (!effect) {
        effect = new QSoundEffect();
        effect->setSource(QUrl(QStringLiteral("qrc") + resource(name)));
    }
    effect->play();
}

} // namespace tx
