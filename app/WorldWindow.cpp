/*
 * Shows a whole world as one zoomed picture, filled in region by region while a worker thread
 * reads the files, or shows its change against a second world instead. Menu choices and zooming
 * alter m_style or m_zoom and then call StartReading, which starts a new reading, or a comparison
 * while m_secondWorld is set. Workers never touch the widgets: they queue reports to the window's
 * thread, which copies the finished pixels into the canvas's screen and updates the status bar.
 * Reports of a stopped reading are recognised by their old m_generation and dropped, and m_change
 * tells the pointer methods which of the two pictures is on screen.
 */
#include "app/WorldWindow.h"

#include "app/WorldCanvas.h"
#include "app/WorldChange.h"
#include "base/FileException.h"
#include "base/MessageBox.h"
#include "docview/StatusPanes.h"
#include "docview/VelmoraView.h"
#include "framework/FileDialog.h"
#include "framework/MenuResource.h"
#include "framework/ResourceModule.h"
#include "geodata/GeoGrid.h"
#include "imaging/LayerRenderer.h"
#include "imaging/LitTint.h"
#include "imaging/RgbImage.h"
#include "imaging/WorldRender.h"
#include "res/Resource.h"

#include <QActionGroup>
#include <QCursor>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;
constexpr int LAYER_IDS = CGeoGrid::MAX_LAYERS;
// The panes read as the main window's status bar does.
using StatusPanes::DASH;

// The text of an item of the main window's menu, so that the world's items read alike.
QString MainMenuText(UINT id)
{
    // The first command with the id wins; other kinds of item are passed over. An id that the menu
    // lacks gives an empty text.
    for (const MenuPopup& popup : AfxLoadMenu(IDR_MAINFRAME))
        for (const MenuItem& item : popup.items)
            if (item.kind == MenuItem::Command && item.id == id)
                return QString::fromUtf8(item.text);
    return {};
}

// The keypad digit of a layer's item, as the main window's table has it.
QKeySequence LayerKey(int layer)
{
    // Works for layers 0 to 9, whose digit keys follow one another in Qt's key codes. The modifier
    // keeps the digits of the main key row out of it.
    return QKeySequence(Qt::KeypadModifier | static_cast<Qt::Key>(Qt::Key_0 + layer));
}
} // namespace

CWorldWindow::CWorldWindow(CRegionWorld world, const std::string& folder, OpenRegion open,
                           QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_world(std::move(world)), m_open(std::move(open))
{
    setObjectName(QStringLiteral("WorldWindow"));
    // Closing the window deletes it, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // A path that ends in a separator has no file name even in normal form: "maps/old/" is shown
    // whole, while "maps/./old" is shown as "old".
    const std::string name = std::filesystem::path(folder).lexically_normal().filename().string();
    setWindowTitle(QString::fromUtf8((name.empty() ? folder : name).c_str()) +
                   QStringLiteral(" - World"));
    // Colour relief with relief shading lights the tint by the shading, as the region view does.
    m_style.litTint = true;
    m_canvas = new CWorldCanvas({[this](QPoint pixel) { ShowPointer(pixel); },
                                 [this](QPoint pixel) { OpenAt(pixel); },
                                 [this](int notches, QPoint pixel) { ZoomBy(notches, pixel); }},
                                nullptr);
    m_scroll = new QScrollArea(this);
    // The scroll area takes ownership of the canvas, which was made without a parent for that
    // reason.
    m_scroll->setWidget(m_canvas);
    m_scroll->setBackgroundRole(QPalette::Window);
    setCentralWidget(m_scroll);
    m_regionPane = new QLabel(DASH);
    m_cellPane = new QLabel(DASH);
    m_heightPane = new QLabel(DASH);
    m_progress = new QProgressBar;
    m_progress->setMaximumWidth(160);
    for (QWidget* pane : {static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_regionPane),
                          static_cast<QWidget*>(m_cellPane), static_cast<QWidget*>(m_heightPane)})
        statusBar()->addPermanentWidget(pane);
    m_regionPane->setObjectName(QStringLiteral("RegionPane"));
    m_cellPane->setObjectName(QStringLiteral("CellPane"));
    m_heightPane->setObjectName(QStringLiteral("HeightPane"));
    m_changePane = new QLabel(DASH);
    m_changePane->setObjectName(QStringLiteral("ChangePane"));
    statusBar()->addPermanentWidget(m_changePane);
    m_changePane->hide();
    BuildMenus();
    resize(900, 700);
    // Comes last because it uses the canvas, the progress bar and the status bar. When it fails
    // the destructor does not run, but no reader has been started by then either.
    if (!StartReading())
        throw std::runtime_error(m_failure);
}

CWorldWindow::~CWorldWindow()
{
    // Both workers call back into this window and must have ended before its members go:
    // destroying a std::thread that is still joinable ends the program.
    StopReading();
    m_change.reset();
}

bool CWorldWindow::IsReading() const
{
    // The reader stays joinable until OnReadingDone joins it, so this is still true when the last
    // region is read but its reports wait in the event loop.
    return m_reader.joinable() || (m_change && m_change->IsComparing());
}

void CWorldWindow::BuildMenus()
{
    // The main window's Compare with... compares its region; this one compares this world.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_compareAction = AddModeAction(file, ID_FILE_COMPARE, [this] { OnFileCompare(); });
    m_compareAction->setStatusTip(
        QString::fromUtf8(AfxLoadString(ID_WORLD_COMPARE)).section('\n', 0, 0));
    QMenu* layers = menuBar()->addMenu(QStringLiteral("&Layers"));
    auto* choice = new QActionGroup(this);
    // One pass more than there are layers: the last one adds the block kinds, behind a separator
    // and without a shortcut. The resource ids of the layers must follow one another, as they are
    // counted up from ID_LAYER_0. The action group, exclusive by default, keeps a single item
    // checked.
    for (int layer = 0; layer <= LAYER_IDS; ++layer)
    {
        const int selection = layer < LAYER_IDS ? layer : RENDER_BLOCK_KINDS;
        if (layer == LAYER_IDS)
            layers->addSeparator();
        QAction* action =
            AddModeAction(layers, layer < LAYER_IDS ? ID_LAYER_0 + layer : ID_LAYER_BLOCKTYPE,
                          [this, selection]
                          {
                              m_style.layer = selection;
                              ChangeStyle();
                          });
        if (layer < LAYER_IDS)
            action->setShortcut(LayerKey(layer));
        action->setChecked(selection == m_style.layer);
        choice->addAction(action);
    }
    QMenu* display = menuBar()->addMenu(QStringLiteral("&Display"));
    // The item starts unchecked and each trigger flips the flag instead of reading the check mark,
    // so the two agree as long as the flag starts out false. The same goes for the two relief
    // items below.
    AddModeAction(display, ID_DISPLAY_ENHANCED,
                  [this]
                  {
                      m_style.enhanced = !m_style.enhanced;
                      ChangeStyle();
                  });
    display->addSeparator();
    AddModeAction(display, ID_DISPLAY_RELIEF_SHADING,
                  [this]
                  {
                      m_reliefShading = !m_reliefShading;
                      ChangeStyle();
                  });
    AddModeAction(display, ID_DISPLAY_COLOUR_RELIEF,
                  [this]
                  {
                      m_style.reliefPalette = !m_style.reliefPalette;
                      ChangeStyle();
                  });
}

QAction* CWorldWindow::AddModeAction(QMenu* menu, UINT id, const std::function<void()>& toggled)
{
    // The menu text carries its shortcut after a tab, which is cut off here: "Open\tCtrl+O"
    // becomes "Open". A text without a tab keeps its full length.
    QString text = MainMenuText(id);
    text.truncate(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    // The part of the prompt before its first line break is the status tip; an id without a string
    // leaves the action without one.
    if (const char* prompt = AfxLoadString(id))
        action->setStatusTip(QString::fromUtf8(prompt).section('\n', 0, 0));
    connect(action, &QAction::triggered, this, toggled);
    return action;
}

// Every change of layer or display mode ends here. While a comparison shows, just a new layer
// starts it again; a display mode is kept in m_style and used by the reading that follows the
// comparison.
void CWorldWindow::ChangeStyle()
{
    // The relief shading stays chosen over the block kinds, which show as they always do.
    m_style.hillshade = m_reliefShading && m_style.layer >= 0;
    // The change shows no display mode: they wait for the comparison's end.
    if (m_change && m_change->GetLayer() == m_style.layer)
        return;
    StartReading();
}

bool CWorldWindow::StartReading()
{
    // Callers need not know which of the two is on screen: a new zoom or layer starts the
    // comparison again when there is a second world.
    if (m_secondWorld)
        return StartComparing();
    // Made before the reading that shows now stops, so that a picture too large for the memory
    // leaves the window as it is.
    std::unique_ptr<CWorldPicture> next;
    try
    {
        next = std::make_unique<CWorldPicture>(m_world.GetFirst(), m_world.GetColumns(),
                                               m_world.GetRows(), m_zoom, m_style, true);
    }
    catch (const std::exception& e)
    {
        // Kept as well as shown, because the constructor throws it as its error.
        m_failure = e.what();
        statusBar()->showMessage(QString::fromStdString(m_failure));
        return false;
    }
    // The old reader writes through a plain pointer into m_picture, so it must have ended before
    // the picture is replaced. Its reports may still be queued; the new generation makes
    // OnRegionRead and OnReadingDone ignore them.
    StopReading();
    const int generation = ++m_generation;
    m_picture = std::move(next);
    const int tile = m_picture->GetTileSize();
    std::vector<CWorldCanvas::Label> labels;
    for (const CRegionWorld::Region& region : m_world.GetRegions())
        labels.push_back({QRect((region.place.x - m_world.GetFirst().x) * tile,
                                (region.place.y - m_world.GetFirst().y) * tile, tile, tile),
                          QString::fromStdString(region.place.Name())});
    m_canvas->Reset(QSize(m_picture->GetImage().GetWidth(), m_picture->GetImage().GetHeight()),
                    std::move(labels));
    StartProgress(m_world.GetRegions().size());
    // Cleared only after the old reader was joined; any earlier, that reader could miss its
    // cancellation and read on to the end.
    m_cancel = false;
    CWorldPicture* picture = m_picture.get();
    // The thread gets its own copy of the region list, and the generation by value, so that its
    // reports keep the number they started with even after m_generation has moved on.
    m_reader = std::thread(
        [this, picture, generation, regions = m_world.GetRegions()]
        {
            CWorldRender render(regions, *picture);
            render.Run(
                [this, generation](const CRegionWorld::Region& region, const std::string& error)
                {
                    const RegionPlace place = region.place;
                    const QString text = QString::fromStdString(
                        error.empty() ? std::string() : region.path + ": " + error);
                    // Queued to the window, so the call runs on its thread. Place and text are
                    // copies, as the region and the error are only references here.
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation, place, text] { OnRegionRead(generation, place, text); },
                        Qt::QueuedConnection);
                },
                &m_cancel);
            // Posted after a cancelled run too; the generation check then drops it.
            QMetaObject::invokeMethod(
                this, [this, generation] { OnReadingDone(generation); }, Qt::QueuedConnection);
        });
    return true;
}

void CWorldWindow::StartProgress(std::size_t nRegions)
{
    m_regionsDone = 0;
    m_progress->setRange(0, static_cast<int>(nRegions));
    m_progress->setValue(0);
    m_progress->show();
}

void CWorldWindow::StopReading()
{
    // Waits for the reader to notice the flag and return. Without a running reader it just sets
    // the flag, which StartReading clears again.
    m_cancel = true;
    if (m_reader.joinable())
        m_reader.join();
}

void CWorldWindow::OnFileCompare()
{
    if (m_secondWorld)
    {
        // With the second world still set, StartReading would compare again, and with m_change
        // still set, the pointer methods would go on using the comparison's places.
        m_secondWorld.reset();
        m_change.reset();
        m_changePane->hide();
        StartReading();
    }
    else if (std::optional<CRegionWorld> second = ChooseSecondWorld())
    {
        // Set before the call, since StartComparing reads the second world from here. If that
        // fails it is taken back, so that IsComparing and later calls of StartReading go on with
        // the plain picture, whose reading was not stopped.
        m_secondWorld = std::move(second);
        if (StartComparing())
            m_changePane->show();
        else
            m_secondWorld.reset();
    }
    // A click toggles the check mark by itself, so it is set back to the real state after a
    // cancelled dialog or a failure.
    m_compareAction->setChecked(IsComparing());
}

// Returns a world only when no two of its files claim the same place; otherwise the first such
// pair is told. File exceptions are reported here, while others pass on to the caller.
std::optional<CRegionWorld> CWorldWindow::ChooseSecondWorld()
{
    const std::string folder = AfxChooseFolder(ID_WORLD_COMPARE);
    if (folder.empty())
        return std::nullopt;
    try
    {
        CRegionWorld world = CRegionWorld::Gather({folder});
        if (world.GetConflicts().empty())
            return world;
        // Which of two files of one place is the region's is the user's to say.
        const CRegionWorld::Conflict& conflict = world.GetConflicts().front();
        std::string text = AfxLoadString(IDS_WORLD_SAME_PLACE);
        text.replace(text.find("%1"), 2, conflict.first);
        text.replace(text.find("%2"), 2, conflict.second);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    catch (const CFileException& e)
    {
        e.ReportError();
    }
    return std::nullopt;
}

bool CWorldWindow::StartComparing()
{
    // Made before the reading that shows now stops, as a picture is.
    std::unique_ptr<CWorldChange> next;
    try
    {
        next = std::make_unique<CWorldChange>(m_world, *m_secondWorld, m_style.layer, m_zoom);
    }
    catch (const std::exception& e)
    {
        statusBar()->showMessage(QString::fromStdString(e.what()));
        return false;
    }
    StopReading();
    // Drops the reports that the stopped reading still has in the queue. A comparison needs no
    // such number: replacing m_change destroys the old one's receiver together with its queued
    // calls, so the handlers below meet the m_change they belong to.
    ++m_generation;
    m_change = std::move(next);
    std::vector<CWorldCanvas::Label> labels;
    for (const auto& [place, rect] : m_change->GetPlaces())
        labels.push_back({rect, QString::fromStdString(place.Name())});
    m_canvas->Reset(m_change->GetSize(), std::move(labels));
    StartProgress(m_change->GetRegionCount());
    m_change->Start({[this](RegionPlace place, const QString& error)
                     { OnRegionCompared(place, error); },
                     [this]
                     {
                         // Ends the finished thread, which turns IsComparing of the change, and
                         // with it IsReading, to false.
                         m_change->Join();
                         m_progress->hide();
                     }});
    return true;
}

void CWorldWindow::OnRegionCompared(RegionPlace place, const QString& error)
{
    // Failed regions count too, so the bar still reaches its end.
    m_progress->setValue(++m_regionsDone);
    if (!error.isEmpty())
    {
        statusBar()->showMessage(error);
        return;
    }
    m_change->Show(place, m_canvas->GetScreen());
    m_canvas->update(m_change->RectOf(place));
    // The pointer may rest over the region that has just been compared.
    const QPoint pointer = m_scroll->viewport()->mapFromGlobal(QCursor::pos());
    // The canvas can reach beyond the visible part, so the test is made against the viewport,
    // while ShowPointer wants canvas coordinates.
    if (m_scroll->viewport()->rect().contains(pointer))
        ShowPointer(m_canvas->mapFromGlobal(QCursor::pos()));
}

RegionPlace CWorldWindow::FirstShown() const
{
    // The comparison covers the places of both worlds and may start further out: if this world
    // begins at column 3 and the other at 2, the same region lies one tile further right in the
    // change.
    return m_change ? m_change->GetFirst() : m_world.GetFirst();
}

int CWorldWindow::TileShown() const
{
    return m_change ? m_change->GetTileSize() : m_picture->GetTileSize();
}

void CWorldWindow::OnRegionRead(int generation, RegionPlace place, const QString& error)
{
    if (generation != m_generation)
        return;
    m_progress->setValue(++m_regionsDone);
    if (!error.isEmpty())
    {
        statusBar()->showMessage(error);
        return;
    }
    // A relief shading shades its neighbours' borders anew.
    ShowPlaces(place, m_style.hillshade ? 1 : 0);
}

void CWorldWindow::OnReadingDone(int generation)
{
    // Joining a thread that is not joinable would throw, hence the second test.
    if (generation != m_generation || !m_reader.joinable())
        return;
    // The picture is finished and tinted only after the join, when the reader no longer works on
    // it. Then every region is copied to the screen once more, from the tinted image if LightTint
    // made one, otherwise through the colour table.
    m_reader.join();
    m_picture->Finish();
    // A lit tint shows as the shading while the regions arrive, then tinted all at once.
    CRgbImage tinted;
    const QImage lit = LightTint(m_picture->GetLayerImage(), m_picture->GetImage(), tinted)
                           ? tinted.ToScreenImage()
                           : QImage();
    for (const CRegionWorld::Region& region : m_world.GetRegions())
        ShowPlaces(region.place, 0, lit.isNull() ? nullptr : &lit);
    m_progress->hide();
}

void CWorldWindow::ShowPlaces(RegionPlace place, int reach, const QImage* lit)
{
    // Held for the whole copy, because the reader may be adding other regions to the picture at
    // the same time.
    const std::lock_guard<std::mutex> lock(m_picture->GetLock());
    const CDibImage& image = m_picture->GetImage();
    RGBQUAD table[256];
    image.GetColorTable(0, 256, table);
    QRgb colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    const int tile = m_picture->GetTileSize();
    QImage& screen = m_canvas->GetScreen();
    // A reach of 0 copies the place alone, 1 the block of 3 by 3 around it.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
        {
            const RegionPlace near{place.x + dx, place.y + dy};
            if (!m_picture->IsPresent(near))
                continue;
            const QRect rect((near.x - m_world.GetFirst().x) * tile,
                             (near.y - m_world.GetFirst().y) * tile, tile, tile);
            for (int r = rect.top(); r <= rect.bottom(); ++r)
            {
                // The picture holds one byte a pixel, an index into the colour table, and the
                // screen 32-bit colours. The lit image covers the whole world, so its rows and
                // columns match the screen's and are copied without conversion.
                const BYTE* in =
                    image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch();
                auto* out = reinterpret_cast<QRgb*>(screen.scanLine(r));
                if (lit)
                    std::copy_n(reinterpret_cast<const QRgb*>(lit->constScanLine(r)) + rect.left(),
                                rect.width(), out + rect.left());
                else
                    for (int c = rect.left(); c <= rect.right(); ++c)
                        out[c] = colours[in[c]];
            }
            m_canvas->update(rect);
        }
}

QPoint CWorldWindow::CellOf(QPoint pixel) const
{
    // A pixel stands for m_zoom cells a side, and the remainder is the cell within its region. If
    // GRID were 1024, pixel 300 at zoom 8 would be world cell 2400 and cell 352 of its region. The
    // product is made in 64 bits so that it cannot overflow an int.
    return {static_cast<int>(static_cast<long long>(pixel.x()) * m_zoom % GRID),
            static_cast<int>(static_cast<long long>(pixel.y()) * m_zoom % GRID)};
}

void CWorldWindow::ShowPointer(QPoint pixel)
{
    const int tile = TileShown();
    // With a tile of 128 and a first place of 3, 5, the pixel 300, 40 lies in place 5, 5. The max
    // keeps a tile size of 0 from dividing by zero.
    const RegionPlace place{FirstShown().x + pixel.x() / std::max(tile, 1),
                            FirstShown().y + pixel.y() / std::max(tile, 1)};
    // Division rounds towards zero, so a pixel slightly left of the picture would count as its
    // first column without the test of x.
    const bool inside =
        pixel.x() >= 0 && (m_change ? m_change->Holds(place) : m_world.Find(place) != nullptr);
    m_regionPane->setText(inside ? QString::fromStdString(" " + place.Name() + " ") : DASH);
    const QPoint cell = CellOf(pixel);
    m_cellPane->setText(inside ? QStringLiteral(" %1,  %2 ").arg(cell.x()).arg(cell.y()) : DASH);
    int height = 0;
    bool known = false;
    // The change's picture keeps no heights.
    if (inside && !m_change)
    {
        // The reader may still be writing heights while the pointer moves.
        const std::lock_guard<std::mutex> lock(m_picture->GetLock());
        known = m_picture->HeightAt(pixel.x(), pixel.y(), height);
    }
    m_heightPane->setText(known ? QStringLiteral(" %1 ").arg(height) : DASH);
    const QString change = inside && m_change ? m_change->Describe(place) : QString();
    m_changePane->setText(change.isEmpty() ? DASH : change);
}

void CWorldWindow::OpenAt(QPoint pixel)
{
    const int tile = TileShown();
    const RegionPlace place{FirstShown().x + pixel.x() / tile, FirstShown().y + pixel.y() / tile};
    // Looked up in this world even while comparing, so a double-click on a region that only the
    // second world has opens nothing.
    const CRegionWorld::Region* region = m_world.Find(place);
    if (!region)
        return;
    const QPoint cell = CellOf(pixel);
    m_open(region->path, CPoint{cell.x(), cell.y()});
}

void CWorldWindow::ZoomBy(int notches, QPoint pixel)
{
    // Each notch halves or doubles the zoom until a limit is reached: from 8, five notches out
    // give 16, 32 and 64, and the other two do nothing.
    int zoom = m_zoom;
    for (; notches > 0 && zoom > NEAREST_ZOOM; --notches)
        zoom /= 2;
    for (; notches < 0 && zoom < FARTHEST_ZOOM; ++notches)
        zoom *= 2;
    if (zoom == m_zoom)
        return;
    const int previous = m_zoom;
    // The cell under the pointer stays under it.
    const QPoint inView = pixel - QPoint(m_scroll->horizontalScrollBar()->value(),
                                         m_scroll->verticalScrollBar()->value());
    // Uses the old m_zoom, so it must come before the assignment. Pixel 100 at zoom 8 shows cell
    // 800, which is pixel 200 at zoom 4; with the view scrolled to 60 the pointer is 40 into it,
    // and the new scroll value is 160.
    const QPoint moved(static_cast<int>(static_cast<long long>(pixel.x()) * m_zoom / zoom),
                       static_cast<int>(static_cast<long long>(pixel.y()) * m_zoom / zoom));
    // StartReading takes the zoom from the member. If it fails the old picture stays on screen,
    // and the old zoom has to come back with it.
    m_zoom = zoom;
    if (!StartReading())
    {
        m_zoom = previous;
        return;
    }
    // Set after StartReading has given the canvas its new size, as a scroll bar limits a value to
    // its current range.
    m_scroll->horizontalScrollBar()->setValue(moved.x() - inView.x());
    m_scroll->verticalScrollBar()->setValue(moved.y() - inView.y());
}
