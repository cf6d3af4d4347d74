// Stack-up files (the "$Spec2581" and "$Stackup" sections through the header tokeniser): the
// model read from a text is written; reading that gives the same text, and reading a text twice
// gives one model, not two. Read into a load model of its own, the text leaves the design's alone,
// and taking its parts over into the design's model keeps that model one that writes and reads back.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "io/native/StackupFile.h"
#include "layers/Stackup.h"
#include "layers/StackupMerge.h"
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

    CStackupLoadModel loaded;
    ReadStackupText(text, loaded);
    pxfuzz::Require(StackupSectionsText() == written, "a read into a load model changes the design", written,
                    StackupSectionsText());
    if (StackupStructureMatches(loaded.stackup.get(), DesignStackup())) {
        DeleteImpedanceReqSets();
        MergeImpedanceSpecs(loaded.stackup.get(), loaded.reqSets);
    }
    // Every name the file uses, in turn as notes and as compliance data.
    std::vector<STRID> names;
    for (const pxdb::CReqSet* s : loaded.reqSets)
        names.push_back(s->name);
    for (STRID name : names) {
        ReplaceSpecEntries(name, kSpecEntriesNotes, loaded.reqSets);
        ReplaceSpecEntries(name, kSpecEntriesCompliance, loaded.reqSets);
    }
    CopyBoardInformation(loaded.stackup.get());
    loaded.Clear();
    const std::string merged = StackupSectionsText();
    ResetDesignStackup();
    if (!merged.empty())
        pxfuzz::Require(ReadStackupText(merged), "the merged sections are refused", merged);
    pxfuzz::Require(StackupSectionsText() == merged, "the merged sections differ after a rewrite", merged,
                    StackupSectionsText());
    ResetDesignStackup();
    return 0;
}
