#pragma once

#include "app/dialogs.h"
#include "app/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

namespace kmenak::test {

// Records every message and question; questions take scripted answers, then
// the default "Ne".
class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> answers;
    QStringList messages;
    QStringList questions;

    void message(const QString& text) override { messages.append(text); }
    bool question(const QString& text) override
    {
        questions.append(text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A data folder and a separate working folder, both empty.
struct Folders {
    QTemporaryDir data;
    QTemporaryDir work;
    AppPaths paths() const
    {
        AppPaths p;
        p.dataDir = data.path();
        p.workDir = work.path();
        p.layoutFileName = QStringLiteral("kmenak.ini");
        return p;
    }
};

inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace kmenak::test
