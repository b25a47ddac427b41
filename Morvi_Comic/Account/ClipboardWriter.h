#pragma once

// Where the account screens put text for the reader to paste elsewhere. The system clipboard in
// the app; tests put a recording one in its place.

#include <QString>

namespace morvi {

class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    /// Replaces the clipboard's content with this plain text.
    virtual void setText(const QString& text) = 0;
};

/// The application's clipboard (QGuiApplication::clipboard()).
class SystemClipboardWriter final : public ClipboardWriter {
public:
    void setText(const QString& text) override;
    static SystemClipboardWriter& shared();
};

} // namespace morvi
