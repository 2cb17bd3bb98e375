export { useAutomation } from "./useAutomation";
