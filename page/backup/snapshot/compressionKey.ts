// The restore stores the own compression key in the form the pictures' one writer gives it.
export { compressionKeyRecord, writeCompressionKey } from "../../images";
