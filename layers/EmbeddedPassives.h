// The embedded-passive lists of the fabrication checks, whose entries of a passive layer go when
// the layer is cleared. Without them there are none.
#pragma once

class CLayer;

class IEmbeddedPassives {
public:
    virtual ~IEmbeddedPassives();
    // Removes the entries that carry the layer's id from the embedded-passive lists.
    virtual void RemovePassiveEntries(CLayer* layer) = 0;
};

class CNullEmbeddedPassives : public IEmbeddedPassives {
public:
    void RemovePassiveEntries(CLayer*) override {}
};

// The installed lists (never null).
IEmbeddedPassives& EmbeddedPassives();
// Installs them; null uninstalls. The caller keeps ownership.
void SetEmbeddedPassives(IEmbeddedPassives* passives);
