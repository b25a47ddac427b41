/*
 * Puts plain text on Qt's system clipboard, or does nothing without one; a single writer, built on
 * first use, serves every caller of shared().
 */
#include "Morvi_Comic/Account/ClipboardWriter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace morvi {

void SystemClipboardWriter::setText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

SystemClipboardWriter& SystemClipboardWriter::shared()
{
    static SystemClipboardWriter writer;
    return writer;
}

} // namespace morvi
