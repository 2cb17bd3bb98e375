// The product groups: their fixed order (also the product filter's) and their recognition in a
// product text.
import { ALL_PRODUCTS } from "../vault/views";

const GENERAL = "通用";

const recognition: readonly (readonly [string, readonly string[]])[] = [
  ["睫毛", ["睫毛", "lash"]],
  ["镊子", ["镊子", "tweezer"]],
  ["假发/发束", ["假发", "发束", "closure", "frontal", "raw hair", "真人发", "wig", "bundle"]],
  ["洗发水", ["洗发水", "shampoo"]],
  ["包装/Logo", ["包装", "logo", "盒", "box", "package"]],
  [
    "物流/清关",
    [
      "物流",
      "清关",
      "运费",
      "发货",
      "快递",
      "dhl",
      "fedex",
      "ups",
      "shipping",
      "delivery",
      "tracking",
    ],
  ],
  ["平台", ["alibaba", "aliexpress", "平台"]],
];

export const productGroupNames: readonly string[] = [
  ...recognition.map(([group]) => group),
  GENERAL,
];

/** The product filter's choices: all products, then the product groups. */
export const productFilterChoices: readonly string[] = [ALL_PRODUCTS, ...productGroupNames];

export function productGroupsOf(product: string): string[] {
  const text = product.toLowerCase();
  const groups = recognition
    .filter(([, patterns]) => patterns.some((pattern) => text.includes(pattern)))
    .map(([group]) => group);
  if (groups.length === 0 || ["通用", "全部", "不限"].some((word) => text.includes(word))) {
    groups.push(GENERAL);
  }
  return groups;
}
