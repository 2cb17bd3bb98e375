// Number formats a workbook may name by id without defining them itself.

const table: readonly (readonly [readonly number[], string])[] = [
  [[1], "0"],
  [[2], "0.00"],
  [[3], "#,##0"],
  [[4], "#,##0.00"],
  [[9], "0%"],
  [[10], "0.00%"],
  [[14], "m/d/yy"],
  [[15], "d-mmm-yy"],
  [[16], "d-mmm"],
  [[17], "mmm-yy"],
  [[18], "h:mm AM/PM"],
  [[19], "h:mm:ss AM/PM"],
  [[20], "h:mm"],
  [[21], "h:mm:ss"],
  [[22], "m/d/yy h:mm"],
  [[27, 36, 50, 52, 57], 'yyyy"年"m"月"'],
  [[28, 29, 51, 53, 54, 58], 'm"月"d"日"'],
  [[30], "m/d/yy"],
  [[31], 'yyyy"年"m"月"d"日"'],
  [[32], 'h"时"mm"分"'],
  [[33], 'h"时"mm"分"ss"秒"'],
  [[34, 55], '上午/下午h"时"mm"分"'],
  [[35, 56], '上午/下午h"时"mm"分"ss"秒"'],
  [[37, 38], "#,##0;(#,##0)"],
  [[39, 40], "#,##0.00;(#,##0.00)"],
  [[45], "mm:ss"],
  [[46], "[h]:mm:ss"],
];

export const builtInFormats: ReadonlyMap<number, string> = new Map(
  table.flatMap(([ids, code]) => ids.map((id) => [id, code] as const)),
);
