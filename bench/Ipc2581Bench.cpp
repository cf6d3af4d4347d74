// The IPC-2581 reader's collecting pass beside a bare expat pass over the same file.
//   null <file>          expat with a handler that does nothing
//   pass <file>          the reader's content handler (collecting only, no step built)
//   replicate <src> <dst> <k>   a copy whose every LayerFeature holds its sets k times
//   build <file> <step>  the pass and the build of the step into a design domain
//   generate <dst> <layers> <features> <nets>   a step of that many layers, line, arc and contour
//                        features spread over them and nets spread over the features
// `null`, `pass` and `build` print one JSON line: the time, and the process's peak resident size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/PeakRss.h"
#include "libs/ipc2581/ContentHandler.h"
#include "platform/xml/XmlReader.h"

namespace {

// Each mode is one function, picked by main from the first argument, whose result becomes the exit
// code. Pass and Build let ParseXmlFile drive a handler and print after the second clock reading,
// while Generate and Replicate write input files and print nothing. The printed count depends on
// the mode: start tags for null, features over the steps for pass, object table entries over the
// domains for build. Both timed modes declare the domain list before the handler that points at
// it, so the list outlives the handler.
struct NullHandler : pxxml::IXmlHandler {
    long elements = 0;
    bool StartElement(const char*, const pxxml::XmlAttributes&) override { return ++elements, true; }
    bool EndElement(const char*) override { return true; }
};

long PeakRssKb() { return BenchPeakRssKb(); }

// The handler is destroyed when its branch ends, before the second clock reading, so the time
// covers its construction, the parse, the counting and its teardown.
int Pass(const char* path, bool collect)
{
    const auto t0 = std::chrono::steady_clock::now();
    pxxml::XmlResult r;
    long count = 0;
    if (collect) {
        TList<pxdb::CPcbDomain*> domains;
        Mivvet::CSAXContentHandler handler(&domains);
        r = pxxml::ParseXmlFile(path, handler);
        for (const auto& step : handler.GetSteps())
            count += (long)step->features.size();
    } else {
        NullHandler handler;
        r = pxxml::ParseXmlFile(path, handler);
        count = handler.elements;
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("{\"ok\": %s, \"count\": %ld, \"ms\": %.2f, \"peak_rss_kb\": %ld}\n", r.ok ? "true" : "false", count,
                std::chrono::duration<double, std::milli>(t1 - t0).count(), PeakRssKb());
    return r.ok ? 0 : 1;
}

int Build(const char* path, const char* step)
{
    const auto t0 = std::chrono::steady_clock::now();
    TList<pxdb::CPcbDomain*> domains;
    bool built = false;
    long count = 0;
    // Declared outside the block because the result is still needed once the handler is gone.
    pxxml::XmlResult r;
    {
        Mivvet::CSAXContentHandler handler(&domains);
        r = pxxml::ParseXmlFile(path, handler);
        built = handler.BuildStepByName(step);
        for (pxdb::CPcbDomain* d : domains)
            count += (long)d->GetObjTable().GetEntryCount();
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("{\"ok\": %s, \"count\": %ld, \"ms\": %.2f, \"peak_rss_kb\": %ld}\n", r.ok && built ? "true" : "false",
                count, std::chrono::duration<double, std::milli>(t1 - t0).count(), PeakRssKb());
    // The list holds plain pointers, so the domains are deleted by hand. This comes after the
    // printing and stays out of the measured time.
    for (pxdb::CPcbDomain* d : domains)
        delete d;
    return r.ok && built ? 0 : 1;
}

// Everything about a feature follows from its index, so equal arguments give an equal file. With 4
// layers and 10 nets, feature 1234 lands at x 234, y 1 on L2 in net N4, and 1234 % 3 = 1 makes it
// an arc. Layers and nets must not be zero, as both are divisors; main raises them to at least 1.
int Generate(const char* to, int layers, long features, int nets)
{
    std::ofstream out(to, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"C\"><Content><DictionaryLineDesc units=\"MICRON\">"
           "<EntryLineDesc id=\"W\"><LineDesc lineWidth=\"5\" lineEnd=\"ROUND\"/></EntryLineDesc>"
           "</DictionaryLineDesc></Content><Ecad><CadHeader units=\"MICRON\"/><CadData>";
    for (int l = 0; l < layers; ++l)
        out << "<Layer name=\"L" << l << "\" layerFunction=\"CONDUCTOR\"/>";
    out << "<Step name=\"gen\">";
    for (long i = 0; i < features; ++i) {
        const long x = i % 1000, y = i / 1000;
        out << "<LayerFeature layerRef=\"L" << i % layers << "\"><Set net=\"N" << i % nets
            << "\"><LineDescRef id=\"W\"/><Features>";
        switch (i % 3) {
        case 0:
            out << "<Line startX=\"" << x << "\" startY=\"" << y << "\" endX=\"" << x + 1 << "\" endY=\"" << y
                << "\"/>";
            break;
        case 1:
            // Writing ".5" after the integer x puts the centre midway between x and x + 1 without
            // floating-point formatting: 234 gives 234.5.
            out << "<Arc startX=\"" << x << "\" startY=\"" << y << "\" endX=\"" << x + 1 << "\" endY=\"" << y
                << "\" centerX=\"" << x << ".5\" centerY=\"" << y << "\"/>";
            break;
        default:
            out << "<Contour><Polygon><PolyBegin x=\"" << x << "\" y=\"" << y << "\"/><PolyStepSegment x=\"" << x + 1
                << "\" y=\"" << y << "\"/><PolyStepSegment x=\"" << x << "\" y=\"" << y + 1
                << "\"/></Polygon></Contour>";
            break;
        }
        out << "</Features></Set></LayerFeature>";
    }
    out << "</Step></CadData></Ecad></IPC-2581>\n";
    return out ? 0 : 1;
}

// Works on the raw text, not on parsed XML. With k = 3, an element holding one set keeps its
// single opening and closing tag and gets that set three times; k = 0 leaves the element empty.
int Replicate(const char* from, const char* to, int k)
{
    std::ifstream in(from, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    // For k of 1 or more this is an upper bound, since no byte is copied more than k times, so the
    // string does not regrow.
    out.reserve(text.size() * (std::size_t)k);
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("<LayerFeature", at);
        if (open == std::string::npos)
            break;
        const std::size_t body = text.find('>', open);
        // If no '>' was found, this search starts at npos and fails too, so both results can be
        // tested together.
        const std::size_t close = text.find("</LayerFeature>", body);
        if (body == std::string::npos || close == std::string::npos)
            break;
        out.append(text, at, body + 1 - at);
        for (int i = 0; i < k; ++i)
            out.append(text, body + 1, close - body - 1);
        // The closing tag is not copied yet; it goes out with the next piece or with the tail. The
        // next search cannot match it, because its slash follows the '<'.
        at = close;
    }
    out.append(text, at, std::string::npos);
    std::ofstream(to, std::ios::binary) << out;
    return 0;
}

}  // namespace

// A known mode with too few arguments falls through to the usage text and exit code 2.
int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc >= 3 && (mode == "null" || mode == "pass"))
        return Pass(argv[2], mode == "pass");
    if (argc >= 5 && mode == "replicate")
        return Replicate(argv[2], argv[3], std::atoi(argv[4]));
    if (argc >= 4 && mode == "build")
        return Build(argv[2], argv[3]);
    if (argc >= 6 && mode == "generate")
        return Generate(argv[2], std::max(1, std::atoi(argv[3])), std::atol(argv[4]), std::max(1, std::atoi(argv[5])));
    std::fprintf(stderr,
                 "usage: %s null|pass <file> | replicate <src> <dst> <k> | build <file> <step> | generate <dst> "
                 "<layers> <features> <nets>\n",
                 argv[0]);
    return 2;
}
