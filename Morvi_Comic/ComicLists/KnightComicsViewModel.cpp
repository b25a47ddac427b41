/*
 * Fetches the comics of one uploader and computes how the header above them collapses. A scroll
 * offset goes through knightHeaderLayout() into m_header, which the header properties read, and
 * one signal covers them all. The creator map supplies the id that fetchPage() sends, so it has to
 * be set before the first load; setting it does not reload.
 */
#include "Morvi_Comic/ComicLists/KnightComicsViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ComicServiceProtocol.h"

#include <algorithm>

namespace morvi {

namespace {

QCoro::Task<Page<Comic>> failedPage(APIError error)
{
    throw error;
    co_return {};
}

} // namespace

KnightHeaderLayout knightHeaderLayout(double scrollOffset, double collapseThreshold, double avatarFullSize)
{
    // Stays 0 for a threshold of 0 or less, which also avoids the division.
    double p = 0;
    if (collapseThreshold > 0)
        p = std::clamp(scrollOffset / collapseThreshold, 0.0, 1.0);
    KnightHeaderLayout layout;
    layout.progress = p;
    // At offset 50 of 100, p is 0.5: the header is 100 high, a 72 avatar becomes 43.2 and the
    // padding 8. The height ends at 20, not 0.
    layout.headerHeight = 180 - 160 * p;
    layout.avatarSide = avatarFullSize * (1 - 0.8 * p);
    layout.avatarOpacity = 1 - p;
    layout.usernameBottomPadding = (1 - p) * 16;
    // The title stays hidden until p passes 0.7; at 0.85 it is half visible.
    layout.titleOpacity = std::clamp((p - 0.7) / 0.3, 0.0, 1.0);
    return layout;
}

bool knightRowShowsDivider(int index, int count, bool isLoadingMore)
{
    if (index < count - 1)
        return true;
    // With 3 rows, rows 0 and 1 pass the test above and row 2 depends on the loading flag.
    return index == count - 1 && isLoadingMore;
}

KnightComicsViewModel::KnightComicsViewModel(QObject* parent)
    : ComicRowsModel(DateLine::None, parent)
{
    // The uploader page has no sponsored rows.
    setAdInterval(0);
}

void KnightComicsViewModel::setCreator(const QVariantMap& creator)
{
    if (creator == m_creator)
        return;
    m_creator = creator;
    Q_EMIT creatorChanged();
}

void KnightComicsViewModel::setScrollOffset(double offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    m_header = knightHeaderLayout(offset, collapseThreshold, avatarFullSize);
    Q_EMIT headerChanged();
}

QCoro::Task<Page<Comic>> KnightComicsViewModel::fetchPage(qint64 pageSize, std::optional<QString> pageToken)
{
    if (!m_services.comicService)
        return failedPage(APIError::networkError(QStringLiteral("No comic service")));
    return pageFrom(m_services.comicService->listComics(pageSize, std::move(pageToken), currentSort(), std::nullopt,
                        std::nullopt, creatorId()),
        &ComicsListData::comics);
}

} // namespace morvi
