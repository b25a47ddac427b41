#pragma once

#include <QString>

class Store;

// The generated catalogue: categories, tags, uploaders, comics with their
// short codes and statistics, and episodes. Everything follows from the seed
// and the comic's position, so comic N is the same whatever --comics says.
// Page images are not stored: their size follows from the episode and page
// number (see Images.h), and their bytes are drawn on first request.
namespace catalogue {

// Seeds the database unless it already holds this exact catalogue. Returns
// false when an existing database holds a different one (the caller then
// starts from an empty file).
// `longStripPages` > 0 makes the first strip comic's first episode that long (a tall-page
// episode for the reader's memory and scrolling measurements).
bool seed(Store& store, int comicCount, quint32 seed, int longStripPages, QString* error);

// Layout of a comic's pages.
enum class Layout { Strip, Pages };

struct PageGeometry
{
    int width = 0;
    int height = 0;
};

// The size of page `index` (0-based) of episode `order` of comic `seq`. With `tallPageHeight`,
// the third page of a strip comic's first episode, and every tenth after it, is that many rows.
PageGeometry pageGeometry(int seq, Layout layout, int order, int index, int tallPageHeight = 0);

QString comicId(int seq);
QString episodeId(int seq, int order);
QString pageId(int seq, int order, int index);

} // namespace catalogue
