// The restore writes the own compression key through the pictures' one writer.
export { writeCompressionKey } from "../../images";
