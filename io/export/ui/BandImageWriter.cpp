#include "io/export/ui/BandImageWriter.h"

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include "io/export/image/BitmapLayout.h"

IBandImageWriter::~IBandImageWriter() = default;

namespace {

// A temporary file in the target's folder, renamed over the target by Commit.
class CBandTempFile {
public:
    ~CBandTempFile() { Discard(); }
    bool Create(const std::string& target)
    {
        m_target = target;
        std::filesystem::path p(target);
        std::string pattern = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
        if (p.parent_path().empty())
            pattern = "." + p.filename().string() + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0)
            return false;
        m_temp = name.data();
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            close(fd);
            unlink(m_temp.c_str());
            m_temp.clear();
            return false;
        }
        return true;
    }
    FILE* File() const { return m_file; }
    const std::string& TempPath() const { return m_temp; }
    bool Commit()
    {
        if (!m_file)
            return false;
        bool ok = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (ok) {
            std::error_code ec;
            std::filesystem::permissions(m_temp, std::filesystem::perms(0644), ec);
            ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
        }
        if (ok)
            m_temp.clear();
        return ok;
    }
    // After a commit the file belongs to the target; a file opened by name elsewhere (TIFF) is
    // closed by its writer first.
    void ForgetStream() { m_file = nullptr; }
    void Discard()
    {
        if (m_file) {
            std::fclose(m_file);
            m_file = nullptr;
        }
        if (!m_temp.empty()) {
            unlink(m_temp.c_str());
            m_temp.clear();
        }
    }
    bool Rename()
    {
        const bool ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
        if (ok)
            m_temp.clear();
        return ok;
    }

private:
    std::string m_target, m_temp;
    FILE* m_file = nullptr;
};

void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// Our own BMP: a top-down 24-bit picture (negative height), rows padded to four bytes.
class CBmpBandWriter : public IBandImageWriter {
public:
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        m_stride = (static_cast<int64_t>(width) * 3 + 3) & ~int64_t(3);
        const int64_t size = 54 + m_stride * height;
        if (width <= 0 || height <= 0 || size > UINT32_MAX || !m_file.Create(path))
            return false;
        std::vector<uint8_t> h;
        h.push_back('B');
        h.push_back('M');
        PutLe32(h, static_cast<uint32_t>(size));
        PutLe32(h, 0);
        PutLe32(h, 54);
        PutLe32(h, 40);
        PutLe32(h, static_cast<uint32_t>(width));
        PutLe32(h, static_cast<uint32_t>(-height));
        PutLe16(h, 1);
        PutLe16(h, 24);
        PutLe32(h, 0);
        PutLe32(h, static_cast<uint32_t>(m_stride * height));
        PutLe32(h, 3937);  // 100 DPI in pixels per metre
        PutLe32(h, 3937);
        PutLe32(h, 0);
        PutLe32(h, 0);
        m_row.assign(static_cast<size_t>(m_stride), 0);
        return std::fwrite(h.data(), 1, h.size(), m_file.File()) == h.size();
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        for (int y = 0; y < count; ++y) {
            const uint8_t* in = rows + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < m_width; ++x) {
                m_row[static_cast<size_t>(x) * 3] = in[x * 4];
                m_row[static_cast<size_t>(x) * 3 + 1] = in[x * 4 + 1];
                m_row[static_cast<size_t>(x) * 3 + 2] = in[x * 4 + 2];
            }
            if (std::fwrite(m_row.data(), 1, m_row.size(), m_file.File()) != m_row.size())
                return false;
        }
        return true;
    }
    bool Commit() override { return m_file.Commit(); }

private:
    CBandTempFile m_file;
    int m_width = 0;
    int64_t m_stride = 0;
    std::vector<uint8_t> m_row;
};

// Rows as 24-bit RGB.
void ToRgb(const uint8_t* in, int width, std::vector<uint8_t>& out)
{
    out.resize(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        out[static_cast<size_t>(x) * 3] = in[x * 4 + 2];
        out[static_cast<size_t>(x) * 3 + 1] = in[x * 4 + 1];
        out[static_cast<size_t>(x) * 3 + 2] = in[x * 4];
    }
}

class CPngBandWriter : public IBandImageWriter {
public:
    ~CPngBandWriter() override
    {
        if (m_png)
            png_destroy_write_struct(&m_png, &m_info);
    }
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        if (width <= 0 || height <= 0 || !m_file.Create(path))
            return false;
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        m_info = m_png ? png_create_info_struct(m_png) : nullptr;
        if (!m_info)
            return false;
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_init_io(m_png, m_file.File());
        png_set_IHDR(m_png, m_info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(m_png, m_info);
        return true;
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        if (!m_png)
            return false;
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        for (int y = 0; y < count; ++y) {
            ToRgb(rows + static_cast<ptrdiff_t>(y) * stride, m_width, m_row);
            png_write_row(m_png, m_row.data());
        }
        return !std::ferror(m_file.File());
    }
    bool Commit() override
    {
        if (!m_png)
            return false;
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_write_end(m_png, nullptr);
        return m_file.Commit();
    }

private:
    CBandTempFile m_file;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_width = 0;
    std::vector<uint8_t> m_row;
};

struct tagJPEGERROR {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<tagJPEGERROR*>(info->err)->jump, 1); }

class CJpegBandWriter : public IBandImageWriter {
public:
    ~CJpegBandWriter() override
    {
        if (m_started)
            jpeg_destroy_compress(&m_jpeg);
    }
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        if (width <= 0 || height <= 0 || width > kJpegMaxSide || height > kJpegMaxSide || !m_file.Create(path))
            return false;
        m_jpeg.err = jpeg_std_error(&m_error.mgr);
        m_error.mgr.error_exit = JpegErrorExit;
        if (setjmp(m_error.jump))
            return false;
        jpeg_create_compress(&m_jpeg);
        m_started = true;
        jpeg_stdio_dest(&m_jpeg, m_file.File());
        m_jpeg.image_width = static_cast<JDIMENSION>(width);
        m_jpeg.image_height = static_cast<JDIMENSION>(height);
        m_jpeg.input_components = 3;
        m_jpeg.in_color_space = JCS_RGB;
        jpeg_set_defaults(&m_jpeg);
        jpeg_set_quality(&m_jpeg, 95, TRUE);
        jpeg_start_compress(&m_jpeg, TRUE);
        return true;
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        if (!m_started)
            return false;
        if (setjmp(m_error.jump))
            return false;
        for (int y = 0; y < count; ++y) {
            ToRgb(rows + static_cast<ptrdiff_t>(y) * stride, m_width, m_row);
            JSAMPROW row = m_row.data();
            jpeg_write_scanlines(&m_jpeg, &row, 1);
        }
        return !std::ferror(m_file.File());
    }
    bool Commit() override
    {
        if (!m_started)
            return false;
        if (setjmp(m_error.jump))
            return false;
        jpeg_finish_compress(&m_jpeg);
        return m_file.Commit();
    }

private:
    CBandTempFile m_file;
    jpeg_compress_struct m_jpeg{};
    tagJPEGERROR m_error{};
    bool m_started = false;
    int m_width = 0;
    std::vector<uint8_t> m_row;
};

class CTiffBandWriter : public IBandImageWriter {
public:
    ~CTiffBandWriter() override
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        if (width <= 0 || height <= 0 || !m_file.Create(path))
            return false;
        // libtiff writes through its own descriptor of the temporary file.
        std::fclose(m_file.File());
        m_file.ForgetStream();
        TIFFSetWarningHandler(nullptr);
        m_tiff = TIFFOpen(m_file.TempPath().c_str(), height > 60000 || width > 60000 ? "w8" : "w");
        if (!m_tiff)
            return false;
        TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
        TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tiff, 0));
        return true;
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        if (!m_tiff)
            return false;
        for (int y = 0; y < count; ++y) {
            ToRgb(rows + static_cast<ptrdiff_t>(y) * stride, m_width, m_row);
            if (TIFFWriteScanline(m_tiff, m_row.data(), m_next++, 0) < 0)
                return false;
        }
        return true;
    }
    bool Commit() override
    {
        if (!m_tiff)
            return false;
        const bool flushed = TIFFFlush(m_tiff) == 1;
        TIFFClose(m_tiff);
        m_tiff = nullptr;
        return flushed && m_file.Rename();
    }

private:
    CBandTempFile m_file;
    TIFF* m_tiff = nullptr;
    int m_width = 0;
    uint32_t m_next = 0;
    std::vector<uint8_t> m_row;
};

}  // namespace

std::unique_ptr<IBandImageWriter> MakeBandImageWriter(const std::string& format)
{
    if (format == "BMP")
        return std::make_unique<CBmpBandWriter>();
    if (format == "PNG")
        return std::make_unique<CPngBandWriter>();
    if (format == "JPEG")
        return std::make_unique<CJpegBandWriter>();
    if (format == "TIFF")
        return std::make_unique<CTiffBandWriter>();
    return nullptr;
}
