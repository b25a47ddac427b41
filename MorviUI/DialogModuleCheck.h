#pragma once

// Whether the QML modules a dialog of Qt's is built from can be imported, asked before the dialog
// is made. Where the desktop offers no native file dialog (a bare X server, a VNC desktop, the
// offscreen platform), Qt builds its own from QML; a module missing there does not fail the
// dialog, it crashes the app inside open(). The check says so instead, in the app's language:
//
//     DialogModuleCheck { id: check }
//     ... if (check.check()) dialog.open()
//     ActionNotice { text: check.error; onDismissed: check.dismissError() }

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace morvi {

class DialogModuleCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// The modules the dialog is built from; by default those of Qt's own file dialog.
    Q_PROPERTY(QStringList modules READ modules WRITE setModules NOTIFY modulesChanged)
    /// Why the dialog cannot be opened, after a check that failed; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit DialogModuleCheck(QObject* parent = nullptr);

    /// What Qt's file dialog imports where it is not the desktop's own.
    static QStringList fileDialogModules();
    /// The first of `modules` that the engine cannot import, or empty when all of them can.
    static QString missingModule(QQmlEngine& engine, const QStringList& modules);

    QStringList modules() const { return m_modules; }
    void setModules(const QStringList& modules);
    QString error() const { return m_error; }

    /// True when every module imports in this object's engine; otherwise sets `error`.
    Q_INVOKABLE bool check();
    Q_INVOKABLE void dismissError();

Q_SIGNALS:
    void modulesChanged();
    void errorChanged();

private:
    void setError(const QString& error);

    QStringList m_modules = fileDialogModules();
    QString m_error;
    bool m_passed = false; // modules once imported stay importable for the engine's life
};

} // namespace morvi
