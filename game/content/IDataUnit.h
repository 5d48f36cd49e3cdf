#pragma once
// What glass, ingredient and sticker units have in common: a lock kept in the persistent store and a
// picture that stands for the unit on a bar card or as a reward. Cocktail units have classes instead.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Signal.h"

namespace eng {
class Sprite;
}

// A loaded picture; null until someone loads it (artwork is loaded by the screens that need it).
using UnitSprite = std::shared_ptr<eng::Sprite>;

class IDataUnit {
public:
    virtual ~IDataUnit() = default;

    // Whether the unit is locked (computed from the store on first read, then cached).
    virtual bool IsLocked() const = 0;
    // Sets the lock, stores it and raises the unit's lock notification.
    virtual void SetIsLocked(bool value) = 0;
    // The picture that stands for the unit; null while not loaded.
    virtual UnitSprite MainSprite() const = 0;
};

// The lock rules shared by glass, ingredient and sticker units.
//
// A unit is locked only when all three hold, tested in this order: it starts locked (`initialLock`);
// the key of earlier releases does not unlock it (`LegacyPrefsLock`); the current key does not unlock it
// (`PrefsLock`, a bool at `alias`, default locked). Writing the lock touches only the current key, so a
// unit that an earlier release unlocked stays unlocked.
class LockableDataUnit : public IDataUnit {
public:
    // Identity, lock key and the name other tables use for the unit.
    std::string alias;
    // Lock key of earlier releases (text "True"/"False"); empty when there is none. Only ever read.
    std::string aliasLegacy;
    // Whether the unit starts locked.
    bool initialLock = false;
    // Raised with the new value whenever the lock is written.
    eng::Signal<bool> OnSetLock;

    bool IsLocked() const override;
    void SetIsLocked(bool value) override;

    // True unless the legacy key says the unit was unlocked ("False" in any letter case). An empty
    // `aliasLegacy` or an absent key is true; a text that is neither true nor false is logged and
    // counts as true, so the current key decides.
    bool LegacyPrefsLock() const;
    // The bool stored at `alias`, default true (locked).
    bool PrefsLock() const;
    // Stores the bool at `alias` (without touching the cache or notifying).
    void SetPrefsLock(bool value);

    // Parses a legacy lock text: "true"/"false" in any letter case, surrounding blanks ignored.
    static std::optional<bool> ParseLegacyBool(const std::string& text);

protected:
    mutable std::optional<bool> m_isLocked;
};
