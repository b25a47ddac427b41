#include "MorviUI/DialogModuleCheck.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>

namespace morvi {

DialogModuleCheck::DialogModuleCheck(QObject* parent)
    : QObject(parent)
{
}

QStringList DialogModuleCheck::fileDialogModules()
{
    // Its QML lists folders with Qt's folder model, a module of its own that a system may lack
    // although it has the dialogs.
    return { QStringLiteral("QtQuick.Dialogs"), QStringLiteral("QtQuick.Dialogs.quickimpl"),
        QStringLiteral("Qt.labs.folderlistmodel") };
}

QString DialogModuleCheck::missingModule(QQmlEngine& engine, const QStringList& modules)
{
    for (const QString& module : modules) {
        // Compiled, never created: the import is resolved and nothing of the module is made.
        QQmlComponent probe(&engine);
        probe.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(module).toUtf8(), QUrl());
        if (probe.isError())
            return module;
    }
    return {};
}

void DialogModuleCheck::setModules(const QStringList& modules)
{
    if (modules == m_modules)
        return;
    m_modules = modules;
    m_passed = false;
    Q_EMIT modulesChanged();
}

bool DialogModuleCheck::check()
{
    if (m_passed)
        return true;
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return false;
    const QString missing = missingModule(*engine, m_modules);
    if (!missing.isEmpty()) {
        // Said afresh on every try, so a notice still up is read out again.
        setError({});
        setError(QCoreApplication::translate("Morvi", "Files can't be chosen here: the Qt module %1 is not installed.")
                     .arg(missing));
        return false;
    }
    m_passed = true;
    setError({});
    return true;
}

void DialogModuleCheck::dismissError()
{
    setError({});
}

void DialogModuleCheck::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

} // namespace morvi
