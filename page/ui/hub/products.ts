// The product filter's choices: all products, then the product groups.
import { productGroupNames } from "../../import";
import { ALL_PRODUCTS } from "../placeholders/fill";

export const productFilterChoices: readonly string[] = [ALL_PRODUCTS, ...productGroupNames];
