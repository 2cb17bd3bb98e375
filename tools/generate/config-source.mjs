// config_data.cpp: identity, content-security policy, permission table, icon pixels and the
// inline-script hashes of each document.
import { HEADER, cArray, cString, cView } from "./cpp-text.mjs";

export function configSource(app, capabilities, icons, docs) {
  const parts = [];

  const capabilityRows = capabilities.map((cap, i) => {
    const windows = cArray("std::string_view", `kWindows${i}`, cap.windows.map(cView), parts);
    const grants = cArray(
      "Grant",
      `kGrants${i}`,
      cap.grants.map((g) => `{${cView(g.kind)}, ${cView(g.operation)}}`),
      parts,
    );
    const schemes = cArray("std::string_view", `kSchemes${i}`, cap.openerSchemes.map(cView), parts);
    return `{${cView(cap.identifier)}, ${windows}, ${cap.localContentOnly}, ${grants}, ${schemes}}`;
  });
  const capabilityTable = cArray("CapabilityData", "kCapabilities", capabilityRows, parts);

  const iconRows = icons.map((icon) => {
    parts.push(`const unsigned char kIcon${icon.size}[] =\n    ${cString(icon.compressed)};`);
    return `{${icon.size}, kIcon${icon.size}, ${icon.compressed.length}}`;
  });
  const iconTable = cArray("IconImage", "kIcons", iconRows, parts);

  const docRows = docs.map((doc, i) => {
    const hashes = cArray("std::string_view", `kHashes${i}`, doc.hashes.map(cView), parts);
    return `{${cView(doc.key)}, ${hashes}}`;
  });
  const docTable = cArray("DocumentHashes", "kDocumentHashes", docRows, parts);

  const policy = app.contentSecurityPolicy.join("; ");
  return `${HEADER}
#include <span>
#include <string_view>

#include "main/generated.h"

namespace quillett::generated {
namespace {

const Identity kIdentity{
    ${cView(app.displayName)},
    ${cView(app.version)},
    ${cView(app.identifier)},
    ${cView(app.origin)},
    ${app.globalApi !== false},
    ${cView(app.package.name)},
    ${cView(app.package.description)}};

${parts.join("\n\n")}

}  // namespace

const Identity& identity() { return kIdentity; }

std::string_view content_security_policy() {
  return ${cView(policy)};
}

std::span<const CapabilityData> capabilities() {
  return ${capabilityTable};
}

std::span<const IconImage> icons() { return ${iconTable}; }

std::span<const DocumentHashes> document_script_hashes() {
  return ${docTable};
}

}  // namespace quillett::generated
`;
}
