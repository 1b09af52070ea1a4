// The kind and construction tables with the construction kinds installed
// for a scope, put back afterwards.
#pragma once

#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "kinds/install_kinds.h"

struct InstalledKinds {
  InstalledKinds() {
    ResetObjectKindOperations();
    ResetConstructionOps();
    InstallConstructionKinds();
  }
  ~InstalledKinds() {
    ResetObjectKindOperations();
    ResetConstructionOps();
  }
  InstalledKinds(const InstalledKinds&) = delete;
  InstalledKinds& operator=(const InstalledKinds&) = delete;
};
