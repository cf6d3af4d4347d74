// The stackup, which names layers: committing a layer edit removes the layers deleted there.
// Without a stackup nothing refers to them.
#pragma once

#include <string>

class IStackup {
public:
    virtual ~IStackup();
    // Drops the references to a deleted layer's name; true when there were any.
    virtual bool DropLayer(const std::string& layerName) = 0;
};

class CNullStackup : public IStackup {
public:
    bool DropLayer(const std::string&) override { return false; }
};

// The installed stackup (never null).
IStackup& Stackup();
// Installs it; null uninstalls. The caller keeps ownership.
void SetStackup(IStackup* stackup);
