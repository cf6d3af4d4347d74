// Stack-up files (the "$Spec2581" and "$Stackup" sections through the header tokeniser): the
// model read from a text is written; reading that gives the same text, and reading a text twice
// gives one model, not two.
#include <string>

#include "FuzzSupport.h"
#include "io/native/StackupFile.h"
#include "layers/Stackup.h"
#include "libs/ipc2581/ReqSetElement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The seeds spell a requirement-set block "$ReqSet"; the text read has the section's keyword.
    std::string spelled(pxfuzz::AsText(data, size));
    for (std::size_t at = spelled.find("$ReqSet"); at != std::string::npos; at = spelled.find("$ReqSet", at + 1))
        spelled.replace(at, 7, std::string("$") + Mivvet::kReqSetElement);
    const std::string_view text = spelled;
    ResetDesignStackup();
    ReadStackupText(text);
    const std::string written = StackupSectionsText();
    ReadStackupText(text);
    pxfuzz::Require(StackupSectionsText() == written, "reading a text twice changes the model", written,
                    StackupSectionsText());
    ResetDesignStackup();
    if (!written.empty())
        pxfuzz::Require(ReadStackupText(written), "the written sections are refused", written);
    const std::string rewritten = StackupSectionsText();
    pxfuzz::Require(rewritten == written, "the sections differ after a rewrite", written, rewritten);
    ResetDesignStackup();
    return 0;
}
