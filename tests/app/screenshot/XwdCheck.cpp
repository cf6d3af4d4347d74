// Reads an X screen dump (xwd, ZPixmap, 24 or 32 bits a pixel), writes it as a PNG and checks that
// it shows a layer's colour: the pixels of the given colours ("r,g,b"), or without them of the most
// frequent colour that is neither black (the view's background) nor grey (the window's chrome),
// must be at least `minimum`.
//   xwd_check <in.xwd> <out.png> [minimum [r,g,b ...]]
// Exit 0 when it does, 1 when not, 2 when the dump cannot be read.
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

// Takes the most significant byte first: bytes 00 00 01 02 give 258. The bytes are widened before
// the shift, so a first byte of 0x80 or more does not run into an int's sign bit. The caller must
// have four readable bytes at p.
std::uint32_t Be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Counts the zero bits below the lowest set bit of a channel mask, which is how far a masked
// channel moves down: 0x00ff0000 gives 16. A zero mask returns 0, since the loop would otherwise
// not end.
int Shift(std::uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: xwd_check <in.xwd> <out.png> [minimum]\n", stderr);
        return 2;
    }
    const long minimum = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 500;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header loop reads 25 words of four bytes, so 100 bytes must be there before it starts.
    if (data.size() < 100) {
        std::fputs("xwd_check: no screen dump\n", stderr);
        return 2;
    }
    std::uint32_t h[25];
    for (int i = 0; i < 25; ++i)
        h[i] = Be32(&data[static_cast<size_t>(i) * 4]);
    const std::uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7], bpp = h[11],
                        stride = h[12], red = h[14], green = h[15], blue = h[16], colours = h[19];
    if (format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0 || width > 16384 || height > 16384) {
        std::fprintf(stderr, "xwd_check: unsupported dump (format %u, %u bits)\n", format, bpp);
        return 2;
    }
    // The pixels follow the header and a colour map of 12 bytes an entry: a header of 160 bytes
    // and 256 entries give 160 + 3072 = 3232.
    const size_t offset = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    // The size limits above keep width * 4 within 32 bits, and the sums in size_t cover the last
    // row with its padding, so the pixel loop stays inside the data.
    if (stride < width * (bpp / 8) || offset + static_cast<size_t>(stride) * height > data.size()) {
        std::fputs("xwd_check: the dump is cut short\n", stderr);
        return 2;
    }
    // Qt picks its platform plugin when the application object is made, so this has to come first
    // for the check to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    std::map<QRgb, long> counts;
    const int rs = Shift(red), gs = Shift(green), bs = Shift(blue);
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = &data[offset + static_cast<size_t>(y) * stride];
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * (bpp / 8);
            std::uint32_t v = 0;
            const int n = static_cast<int>(bpp / 8);
            // Bytes 11 22 33 44 become 0x11223344 when byteOrder is set and 0x44332211 when it is
            // 0.
            for (int i = 0; i < n; ++i)
                v |= std::uint32_t(p[byteOrder ? i : n - 1 - i]) << (8 * (n - 1 - i));
            const QRgb c = qRgb(static_cast<int>((v & red) >> rs), static_cast<int>((v & green) >> gs),
                                static_cast<int>((v & blue) >> bs));
            image.setPixel(static_cast<int>(x), static_cast<int>(y), c);
            // Equal channels mean black, white or grey. They stay out of the map, so such a colour
            // given as an argument finds 0 pixels.
            if (!(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)))
                ++counts[c];
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xwd_check: cannot write %s\n", argv[2]);
        return 2;
    }
    QRgb best = 0;
    long most = 0;
    // The map runs in rising colour order and the comparison is strict, so of two equally frequent
    // colours the lower value wins. With no coloured pixel, most stays 0.
    for (const auto& [c, n] : counts)
        if (n > most) {
            most = n;
            best = c;
        }
    std::printf("screen %u x %u; most frequent colour rgb(%d, %d, %d): %ld pixels\n", width, height, qRed(best),
                qGreen(best), qBlue(best), most);
    if (argc <= 4)
        return most >= minimum ? 0 : 1;
    // The given colours are added up: 300 and 250 pixels together meet a minimum of 500.
    long shown = 0;
    for (int i = 4; i < argc; ++i) {
        int r = -1, g = -1, b = -1;
        if (std::sscanf(argv[i], "%d,%d,%d", &r, &g, &b) != 3) {
            std::fprintf(stderr, "xwd_check: not a colour: %s\n", argv[i]);
            return 2;
        }
        const auto it = counts.find(qRgb(r, g, b));
        const long n = it == counts.end() ? 0 : it->second;
        std::printf("rgb(%d, %d, %d): %ld pixels\n", r, g, b, n);
        shown += n;
    }
    std::printf("needed %ld\n", minimum);
    return shown >= minimum ? 0 : 1;
}
