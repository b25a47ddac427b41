/*
 * Turns an image path into a JPEG drawn on demand, kept on disk, with its size remembered in
 * memory. A request runs from cached, the in-memory size table, to describe, which checks the path
 * and builds an ImageSpec, and then to produce, which reuses the file on disk or calls render. The
 * drawing helpers see only the spec, never the store, so prepare can describe on its own thread
 * and draw on several. m_infoMutex guards the size table, while m_renderLocks keep two threads
 * from drawing the same path at once. Where both are held, the render lock is taken first.
 */
#include "Images.h"

#include "AdMedia.h"

#include "Catalogue.h"
#include "Settings.h"
#include "Store.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

namespace {

constexpr int kJpegQuality = 85;

// The floor of 8 pixels keeps text on small pictures readable and the size valid, since callers
// derive it by integer division of the picture's width or height.
QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qMax(8, pixelSize));
    f.setBold(bold);
    return f;
}

// Leaves its own font and pen set on the painter, so a caller that strokes lines afterwards has to
// set its pen again.
void drawCentered(QPainter& p, const QRect& box, const QString& text, int pixelSize, bool bold, const QColor& colour)
{
    p.setFont(font(pixelSize, bold));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// A page looks like a page: panels with borders, the comic's colour, and the
// three things a person checks at a glance (which comic, which episode, which
// page) in big letters.
void paintPage(QPainter& p, const ImageSpec& s)
{
    // One hue at three strengths: pale paper, dark ink and a mid-tone band. QColor::fromHsv takes
    // a hue from 0 to 359.
    const QColor paper = QColor::fromHsv(s.hue, 30, 248);
    const QColor ink = QColor::fromHsv(s.hue, 220, 90);
    const QColor band = QColor::fromHsv(s.hue, 190, 175);
    p.fillRect(0, 0, s.width, s.height, paper);

    // Header band: the comic's title over its episode number.
    const int margin = s.width / 24;
    // The title gets the top three fifths of the band and the subtitle the lower half, so the
    // boxes overlap slightly. At width 800 the band is 200 high, the title box covers 0 to 120 and
    // the subtitle box starts at 100.
    const int bandHeight = s.width / 4;
    p.fillRect(0, 0, s.width, bandHeight, band);
    drawCentered(p, QRect(margin, 0, s.width - 2 * margin, bandHeight * 3 / 5), s.title, s.width / 16, true, Qt::white);
    drawCentered(p, QRect(margin, bandHeight / 2, s.width - 2 * margin, bandHeight / 2), s.subtitle, s.width / 14, true, Qt::white);

    // Panels: a tall strip stacks full-width ones, each repeating the page
    // label so it shows wherever the strip is scrolled to; a page alternates
    // split and full rows, with the label in the middle one.
    const bool strip = s.height > s.width * 2;
    const int footer = margin * 2;
    // An 800×1200 page has margin 33, band 200 and footer 66, so panelHeight is (1200 - 200 - 33 -
    // 66) / 3 = 300. Rows start at 233, 533 and 833, and the last ends at 1133, just inside the
    // limit of 1134. Rounding down is what lets the third row fit. A strip uses three quarters of
    // its width instead and takes as many rows as fit.
    const int panelHeight = strip ? s.width * 3 / 4 : (s.height - bandHeight - margin - footer) / 3;
    const int w = s.width - 2 * margin;
    const QPen border(ink, qMax(3, s.width / 150));
    int y = bandHeight + margin;
    // y advances by panelHeight, so that must be positive for the loop to move on. Each panel is
    // drawn one margin shorter, which leaves the gap between rows.
    for (int row = 0; y + panelHeight <= s.height - footer; ++row, y += panelHeight) {
        const int h = panelHeight - margin;
        const bool labelled = strip || row == 1;
        // Set again in each round, because drawCentered has replaced the pen after a labelled row.
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        // Half a margin comes off each inner edge, so the gap between two split panels is about
        // one margin. At width 800 they are 351 wide and start at 33 and 416.
        if (!labelled && row % 2 == 0) {
            p.drawRect(margin, y, w / 2 - margin / 2, h);
            p.drawRect(margin + w / 2 + margin / 2, y, w / 2 - margin / 2, h);
        } else {
            p.drawRect(margin, y, w, h);
        }
        if (labelled)
            drawCentered(p, QRect(margin, y, w, h), s.caption, s.width / 8, true, ink);
    }
    drawCentered(p, QRect(0, s.height - footer, s.width, footer), s.footer, qMax(12, s.width / 45), false, ink);
}

// Serves covers, episode thumbnails, categories and ads; the spec's footer is not drawn here.
// Title, subtitle and caption shrink in steps: a 480×720 cover gets 53, 35 and 26 pixels, a
// 480×270 thumbnail 45, 30 and 22.
void paintCard(QPainter& p, const ImageSpec& s)
{
    QLinearGradient gradient(0, 0, 0, s.height);
    gradient.setColorAt(0, QColor::fromHsv(s.hue, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv(s.hue, 230, 110));
    p.fillRect(0, 0, s.width, s.height, gradient);
    const int margin = s.width / 16;
    // Lettering scales with the short side, so a tall card's headline wraps instead of running off.
    const int big = s.kind == ImageSpec::Kind::Cover ? s.width / 9 : std::min(s.height / 6, s.width / 9);
    drawCentered(p, QRect(margin, margin, s.width - 2 * margin, s.height / 2), s.title, big, true, Qt::white);
    drawCentered(p, QRect(margin, s.height / 2, s.width - 2 * margin, s.height / 4), s.subtitle, big * 2 / 3, true, Qt::white);
    drawCentered(p, QRect(margin, s.height * 3 / 4, s.width - 2 * margin, s.height / 4 - margin), s.caption, big / 2, false,
                 QColor(255, 255, 255, 220));
}

// Draws the subtitle only, which describe fills with the user's initials; the full name in the
// title is not shown.
void paintAvatar(QPainter& p, const ImageSpec& s)
{
    p.fillRect(0, 0, s.width, s.height, QColor::fromHsv(s.hue, 120, 200));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(s.hue, 200, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(s.width / 8, s.height / 8, s.width * 3 / 4, s.height * 3 / 4));
    drawCentered(p, QRect(0, 0, s.width, s.height), s.subtitle, s.width / 3, true, Qt::white);
}

// Takes the first letter of up to two parts, split at spaces, dots, underscores and hyphens:
// "night-owl_7" gives "NO". A name that is empty or made of separators alone gives "?".
QString initials(const QString& name)
{
    QString out;
    for (const QString& part : name.split(QRegularExpression(QStringLiteral("[\\s._-]+")), Qt::SkipEmptyParts)) {
        out += part.at(0).toUpper();
        if (out.size() == 2)
            break;
    }
    return out.isEmpty() ? QStringLiteral("?") : out;
}

} // namespace

// Keeps references to the store and the settings, so both must outlive this object. The cache
// directory is not created here but by produce, when it first writes.
ImageStore::ImageStore(QString cacheDir, Store& store, const RuntimeSettings& settings)
    : m_dir(std::move(cacheDir))
    , m_store(store)
    , m_settings(settings)
{
}

// Clears the memory only; files stay on disk. The next produce compares each file with the newly
// described size and redraws those that no longer match.
void ImageStore::forgetSizes()
{
    std::lock_guard lock(m_infoMutex);
    m_info.clear();
}

// Does not check the path itself: callers use it after describe has accepted the path, or after
// finding it in m_info, where only described paths are entered.
QString ImageStore::filePath(const QString& path) const
{
    return m_dir + QLatin1Char('/') + path;
}

// Uses no member state, so pool threads can run it side by side. A new QImage has undefined
// pixels, which is why each paint function starts by filling the whole area. The inner block ends
// the painter before the image is encoded.
QByteArray ImageStore::render(const ImageSpec& wanted)
{
    QImage image(wanted.width, wanted.height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        switch (wanted.kind) {
        case ImageSpec::Kind::Page:
            paintPage(painter, wanted);
            break;
        case ImageSpec::Kind::Avatar:
            paintAvatar(painter, wanted);
            break;
        default:
            paintCard(painter, wanted);
            break;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", kJpegQuality);
    return bytes;
}

std::optional<ImageSpec> ImageStore::describe(const QString& path)
{
    // The ids allow neither dot nor slash, so a path cannot lead out of the cache directory. Page
    // numbers start at 1 and have no leading zero, which gives each page a single path and a
    // single cache file.
    static const QRegularExpression pattern(QStringLiteral(
        "^(covers|episodes|avatars|categories|ads)/([A-Za-z0-9_-]{1,64})\\.jpg$|^pages/([A-Za-z0-9_-]{1,64})/([1-9][0-9]{0,4})\\.jpg$"));
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    // The pages alternative leaves group 1 empty: "pages/ep-0001-001/12.jpg" gives an empty kind,
    // the id from group 3 and page 12 from group 4.
    const QString kind = match.captured(1);
    const QString id = kind.isEmpty() ? match.captured(3) : match.captured(2);

    // Ads are looked up by adCreative, without the database. The fixed hash seed 0 gives an id the
    // same hue on each run, where Qt's default seed varies between processes.
    if (kind == QLatin1String("ads")) {
        const AdCreative* creative = adCreative(id);
        if (!creative)
            return std::nullopt;
        return ImageSpec{ImageSpec::Kind::Category, creative->artWidth, creative->artHeight, int(qHash(id, 0) % 360), QString::fromUtf8(creative->title),
                         QStringLiteral("Sponsored"), id, {}};
    }

    return m_store.run([&](QSqlDatabase& db) -> std::optional<ImageSpec> {
        ImageSpec wanted;
        if (kind == QLatin1String("covers")) {
            QSqlQuery row = sql::exec(db, QStringLiteral("SELECT title, hue, COALESCE(mor_code_key, id) FROM comics WHERE id = ?"), {id});
            if (!row.next())
                return std::nullopt;
            QSqlQuery authors = sql::exec(db, QStringLiteral("SELECT value FROM comic_values WHERE comic_id = ? AND kind = 'author' ORDER BY position"), {id});
            QStringList names;
            while (authors.next())
                names << authors.value(0).toString();
            wanted = {ImageSpec::Kind::Cover, 480, 720, row.value(1).toInt(), row.value(0).toString(), names.join(QStringLiteral(", ")),
                    row.value(2).toString(), id};
            return wanted;
        }
        if (kind == QLatin1String("categories")) {
            QSqlQuery row = sql::exec(db, QStringLiteral("SELECT title, position FROM categories WHERE id = ?"), {id});
            if (!row.next())
                return std::nullopt;
            // 47 shares no factor with 360, so neighbouring positions get clearly different hues
            // and none repeats within 360 positions. Position 8 gives 376 % 360 = 16.
            wanted = {ImageSpec::Kind::Category, 480, 270, (row.value(1).toInt() * 47) % 360, row.value(0).toString(), {}, {}, id};
            return wanted;
        }
        if (kind == QLatin1String("avatars")) {
            QSqlQuery row = sql::exec(db, QStringLiteral("SELECT display_name FROM users WHERE id = ?"), {id});
            if (!row.next())
                return std::nullopt;
            const QString name = row.value(0).toString();
            wanted = {ImageSpec::Kind::Avatar, 256, 256, int(qHash(id, 0) % 360), name, initials(name), {}, id};
            return wanted;
        }
        // Reached for thumbnails and pages alike; in both the id names an episode, and the comic
        // supplies title, hue and layout.
        QSqlQuery row = sql::exec(db,
                                  QStringLiteral("SELECT c.seq, c.title, c.hue, c.layout, e.ep_order, e.pages_count FROM episodes e"
                                                 " JOIN comics c ON c.id = e.comic_id WHERE e.id = ?"),
                                  {id});
        if (!row.next())
            return std::nullopt;
        const int seq = row.value(0).toInt();
        const int order = row.value(4).toInt();
        const int pages = row.value(5).toInt();
        const QString title = row.value(1).toString();
        const int hue = row.value(2).toInt();
        if (kind == QLatin1String("episodes")) {
            wanted = {ImageSpec::Kind::EpisodeThumbnail, 480, 270, hue, title, QStringLiteral("Ep %1").arg(order),
                    QStringLiteral("%1 pages").arg(pages), id};
            return wanted;
        }
        const int page = match.captured(4).toInt();
        // The pattern already rules out page 0, so only the upper end is checked here.
        if (page > pages)
            return std::nullopt;
        const auto layout = row.value(3).toString() == QLatin1String("strip") ? catalogue::Layout::Strip : catalogue::Layout::Pages;
        // Pages count from 1 in the path but from 0 in pageGeometry. The height may depend on a
        // runtime setting, so sizes learnt earlier have to be dropped through forgetSizes when it
        // changes.
        const auto geometry = catalogue::pageGeometry(seq, layout, order, page - 1, m_settings.tallPageHeight());
        wanted = {ImageSpec::Kind::Page, geometry.width, geometry.height, hue, title, QStringLiteral("Ep %1").arg(order),
                QStringLiteral("Page %1 / %2").arg(page).arg(pages),
                QStringLiteral("%1 · page %2 · %3×%4").arg(id).arg(page).arg(geometry.width).arg(geometry.height)};
        return wanted;
    });
}

// Returns a copy made under the lock, so the result stays valid if the table is cleared or grows
// meanwhile.
std::optional<ImageInfo> ImageStore::cached(const QString& path)
{
    std::lock_guard lock(m_infoMutex);
    const auto it = m_info.constFind(path);
    if (it == m_info.constEnd())
        return std::nullopt;
    return *it;
}

ImageInfo ImageStore::produce(const QString& path, const ImageSpec& wanted)
{
    // Paths share 64 locks by hash; unrelated paths that collide merely wait for each other. The
    // table is looked up again once the lock is held, because another thread may have finished
    // this picture during the wait.
    std::lock_guard renderLock(m_renderLocks[qHash(path, 0) % m_renderLocks.size()]);
    if (const auto known = cached(path))
        return *known;

    ImageInfo info;
    const QString file = filePath(path);
    QImageReader reader(file, "jpeg");
    // The reader gets the size without decoding the picture. A missing file gives an invalid
    // QSize, which never equals a real size and so leads to drawing.
    const QSize onDisk = QFileInfo::exists(file) ? reader.size() : QSize();
    // Only the dimensions are compared. A change to the drawing code or to a title shows once the
    // cached file is removed.
    if (onDisk == QSize(wanted.width, wanted.height)) {
        // Drawn by an earlier run with the same data directory.
        info = {onDisk.width(), onDisk.height(), QFileInfo(file).size()};
    } else {
        const QByteArray bytes = render(wanted);
        QDir().mkpath(QFileInfo(file).path());
        // QSaveFile puts the new file in place only on commit, so bytes, which reads without the
        // render lock, does not see a half-written picture. On failure the exception leaves before
        // the size is recorded.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error("cannot write image cache");
        info = {wanted.width, wanted.height, bytes.size()};
    }
    std::lock_guard lock(m_infoMutex);
    m_info.insert(path, info);
    return info;
}

std::optional<ImageInfo> ImageStore::info(const QString& path)
{
    if (const auto known = cached(path))
        return known;
    const auto wanted = describe(path);
    if (!wanted)
        return std::nullopt;
    return produce(path, *wanted);
}

// Calls info first, which draws the file if needed. If the file has vanished since its size was
// remembered, the result is empty; nothing is redrawn here.
std::optional<QByteArray> ImageStore::bytes(const QString& path)
{
    const auto known = info(path);
    if (!known)
        return std::nullopt;
    QFile file(filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Paths that describe rejects are skipped silently. A path listed twice becomes two jobs, and the
// second finds the first one's result in produce.
void ImageStore::prepare(const QStringList& paths)
{
    struct Job
    {
        QString path;
        ImageSpec wanted;
    };
    QList<Job> jobs;
    for (const QString& path : paths) {
        if (cached(path))
            continue;
        // Described here, on the calling thread: the pool threads below draw
        // only and never touch the database.
        if (const auto wanted = describe(path))
            jobs.append({path, *wanted});
    }
    // A single picture is drawn on the calling thread, without the pool. blockingMap returns only
    // when all jobs are done, so jobs and this stay valid for the workers.
    if (jobs.size() == 1)
        produce(jobs.constFirst().path, jobs.constFirst().wanted);
    else if (!jobs.isEmpty())
        QtConcurrent::blockingMap(jobs, [this](const Job& job) { produce(job.path, job.wanted); });
}
