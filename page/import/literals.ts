// Literal parts of a number-format section, set aside while its codes are read.

const FIRST_SLOT = 0xe100;

export interface ProtectedSection {
  /** The section with every literal replaced by one private-use character. */
  text: string;
  literals: string[];
}

export function protectLiterals(section: string): ProtectedSection {
  const literals: string[] = [];
  const slot = (literal: string) => {
    literals.push(literal);
    return String.fromCharCode(FIRST_SLOT + literals.length - 1);
  };
  const text = section
    .replace(/"([^"]*)"/g, (_match, quoted: string) => slot(quoted))
    .replace(/\\([\s\S])/g, (_match, escaped: string) => slot(escaped))
    // "_x" reserves the width of x; a plain space stands in for it.
    .replace(/_[\s\S]/g, () => slot(" "))
    .replace(/\*[\s\S]/g, "")
    .replace(/\[\$([^\]-]*)(?:-[^\]]*)?\]/g, (_match, symbol: string) => slot(symbol))
    .replace(/\[[^\]]*\]/g, "");
  return { text, literals };
}

export function restoreLiterals(text: string, literals: readonly string[]): string {
  return text.replace(
    /[\ue100-\uf8ff]/g,
    (char) => literals[char.charCodeAt(0) - FIRST_SLOT] ?? char,
  );
}
