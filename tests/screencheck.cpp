// screencheck: waits until the X screen shows the top-left block of a picture, pixel for pixel.
//
//   screencheck EXPECTED.png [--block W H] [--timeout SECONDS] [--save-last SHOT.png]
//
// EXPECTED.png is an indexed picture; each of its pixels stands for the colour of its entry in the
// picture's colour table. The screen is grabbed every POLL_MS until the picture's top-left W x H
// pixels (default 640 x 480) appear somewhere on it exactly, or until the timeout (default 20 s;
// 0 grabs once). Exit status 0 found, 1 not found, 2 usage or an unreadable picture.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace
{

constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_USAGE = 2;
constexpr int POLL_MS = 100;

struct Options
{
    QString expected;
    int blockWidth = 640;
    int blockHeight = 480;
    double timeoutSeconds = 20;
    QString saveLast;
};

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed <= 0 || parsed > 100000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

std::optional<Options> ParseOptions(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i)
    {
        const QString& arg = args[i];
        const qsizetype left = args.size() - 1 - i;
        if (arg == "--block" && left >= 2)
        {
            if (!ParseInt(args[i + 1].toLocal8Bit().constData(), options.blockWidth) ||
                !ParseInt(args[i + 2].toLocal8Bit().constData(), options.blockHeight))
                return std::nullopt;
            i += 2;
        }
        else if (arg == "--timeout" && left >= 1)
        {
            bool ok = false;
            options.timeoutSeconds = args[++i].toDouble(&ok);
            if (!ok || options.timeoutSeconds < 0)
                return std::nullopt;
        }
        else if (arg == "--save-last" && left >= 1)
            options.saveLast = args[++i];
        else if (options.expected.isEmpty() && !arg.startsWith('-'))
            options.expected = arg;
        else
            return std::nullopt;
    }
    if (options.expected.isEmpty())
        return std::nullopt;
    return options;
}

// Whether the block's rows stand on the screen with their top-left pixel at (x, y).
bool BlockAt(const QImage& screen, const QImage& block, int x, int y)
{
    const size_t rowBytes = static_cast<size_t>(block.width()) * sizeof(QRgb);
    for (int r = 0; r < block.height(); ++r)
    {
        const auto* on = reinterpret_cast<const QRgb*>(screen.constScanLine(y + r)) + x;
        if (std::memcmp(on, block.constScanLine(r), rowBytes) != 0)
            return false;
    }
    return true;
}

// The block's top-left corner on the screen, first in reading order.
std::optional<QPoint> FindBlock(const QImage& screen, const QImage& block)
{
    for (int y = 0; y + block.height() <= screen.height(); ++y)
        for (int x = 0; x + block.width() <= screen.width(); ++x)
            if (BlockAt(screen, block, x, y))
                return QPoint(x, y);
    return std::nullopt;
}

// The screen as 32-bit pixels with the alpha byte set, the form the block is compared in.
QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

void PrintUsage()
{
    std::fputs("Usage: screencheck EXPECTED.png [--block W H] [--timeout SECONDS] "
               "[--save-last SHOT.png]\n",
               stderr);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const std::optional<Options> options = ParseOptions(QCoreApplication::arguments());
    if (!options)
    {
        PrintUsage();
        return EXIT_USAGE;
    }

    const QImage expected(options->expected);
    if (expected.isNull() || expected.format() != QImage::Format_Indexed8)
    {
        std::fprintf(stderr, "screencheck: %s is not an 8-bit indexed picture\n",
                     qPrintable(options->expected));
        return EXIT_USAGE;
    }
    if (options->blockWidth > expected.width() || options->blockHeight > expected.height())
    {
        std::fprintf(stderr, "screencheck: the block is larger than the %d x %d picture\n",
                     expected.width(), expected.height());
        return EXIT_USAGE;
    }
    // Converting an indexed picture looks every pixel up in its colour table.
    const QImage block = expected.copy(0, 0, options->blockWidth, options->blockHeight)
                             .convertToFormat(QImage::Format_RGB32);

    QElapsedTimer clock;
    clock.start();
    QImage screen;
    for (;;)
    {
        screen = GrabScreen();
        if (const std::optional<QPoint> at = FindBlock(screen, block))
        {
            std::printf("screencheck: the top-left %d x %d pixels of %s stand at (%d, %d) after "
                        "%.1f s\n",
                        block.width(), block.height(), qPrintable(options->expected), at->x(),
                        at->y(), clock.elapsed() / 1000.0);
            return 0;
        }
        if (clock.elapsed() + POLL_MS > options->timeoutSeconds * 1000)
            break;
        QThread::msleep(POLL_MS);
    }

    std::fprintf(stderr,
                 "screencheck: the top-left %d x %d pixels of %s are not on the %d x %d "
                 "screen after %.1f s\n",
                 block.width(), block.height(), qPrintable(options->expected), screen.width(),
                 screen.height(), clock.elapsed() / 1000.0);
    if (!options->saveLast.isEmpty() && screen.save(options->saveLast))
        std::fprintf(stderr, "screencheck: the last grab is %s\n", qPrintable(options->saveLast));
    return EXIT_NOT_FOUND;
}
